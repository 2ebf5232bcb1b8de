#include "sdk/AdNetwork.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <utility>

#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/UI.h"
#include "engine/World.h"

namespace sdk {

using engine::Log;

// ---------------------------------------------------------------- settings

namespace {

// Strips spaces and tabs. The second search cannot fail, since the first has already found a
// character to keep.
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Plain decimals only ("0.25", "-4", ".5"): strtod alone would also take "0x1p-2", "1e3",
// "inf" and "nan", none of which a person tuning the stand-in means.
bool number(const std::string& text, double& out) {
  // One leading minus is skipped; a leading plus is refused by the loop.
  std::size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
  std::size_t digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      ++digits;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // Refuses "-", "." and empty text, which pass the loop without a digit.
  if (digits == 0) return false;
  char* end = nullptr;
  // A digit string too long for a double becomes infinite and is refused below, as is text where
  // strtod stops early. out may have been written by then, so callers must check the result first.
  out = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(out);
}

}  // namespace

// Reads comma-separated key=value entries one by one, so a bad entry is logged and skipped without
// affecting the others. "fill=0.5, ,video=3" sets two values and passes over the blank; a repeated
// key takes its last valid value.
NetworkSettings NetworkSettings::parse(const std::string& text, const std::string& where) {
  NetworkSettings s;
  std::stringstream ss(text);
  std::string entry;
  while (std::getline(ss, entry, ',')) {
    entry = trim(entry);
    if (entry.empty()) continue;
    const auto eq = entry.find('=');
    // Without an equals sign the whole entry is the key and the value is empty, so a bare
    // "offline" is reported as bad rather than taken as true.
    const std::string key = trim(entry.substr(0, eq));
    const std::string value = eq == std::string::npos ? "" : trim(entry.substr(eq + 1));
    double v = 0;
    const bool isNumber = number(value, v);
    auto bad = [&](const char* rule, const char* kept) {
      std::string line = where;
      line += ": \"" + engine::excerpt(entry, 120) + "\": ";
      line += key;
      line += " must be ";
      line += rule;
      line += "; keeping ";
      line += kept;
      Log::Warning(line);
    };
    if (key == "fill") {
      if (isNumber && v >= 0 && v <= 1)
        s.fill = static_cast<float>(v);
      else
        bad("a number from 0 to 1", "1");
    } else if (key == "latency") {
      // Zero is allowed here, unlike for the durations below: a request is then answered on the
      // next tick.
      if (isNumber && v >= 0 && v <= 600)
        s.latency = static_cast<float>(v);
      else
        bad("a number of seconds from 0 to 600", "1");
    } else if (key == "video") {
      if (isNumber && v > 0 && v <= 600)
        s.video = static_cast<float>(v);
      else
        bad("a number of seconds above 0, at most 600", "8");
    } else if (key == "timeout") {
      if (isNumber && v > 0 && v <= 600)
        s.timeout = static_cast<float>(v);
      else
        bad("a number of seconds above 0, at most 600", "6");
    } else if (key == "retry") {
      if (isNumber && v > 0 && v <= 3600)
        s.retry = static_cast<float>(v);
      else
        bad("a number of seconds above 0, at most 3600", "10");
    } else if (key == "images") {
      // Comparing with floor refuses fractions such as 1.5 instead of truncating them.
      if (isNumber && v >= 0 && v <= 4 && v == std::floor(v))
        s.images = static_cast<int>(v);
      else
        bad("a whole number from 0 to 4", "1");
    } else if (key == "offline") {
      if (value == "1" || value == "true")
        s.offline = true;
      else if (value == "0" || value == "false")
        s.offline = false;
      else
        bad("0 or 1", "0");
    } else if (key == "seed") {
      // The upper limit keeps the conversion to 64 bits defined. Above 2 to the 53rd a double
      // cannot hold every whole number, so neighbouring seeds may coincide.
      if (isNumber && v >= 0 && v == std::floor(v) && v < 1e18)
        s.seed = static_cast<std::uint64_t>(v);
      else
        bad("a whole number", "1");
    } else {
      std::string line = where;
      line += ": unknown entry \"" + engine::excerpt(entry, 120);
      line += "\" (known: fill, latency, video, timeout, retry, images, offline, seed); ignored";
      Log::Warning(line);
    }
  }
  return s;
}

// The environment is read once, on the first call; an unset or empty variable gives the defaults.
// The reference is mutable, and since the settings are consulted at each request, a change affects
// later ones.
NetworkSettings& NetworkSettings::active() {
  static NetworkSettings s = [] {
    const char* env = std::getenv("BUSGAME_ADS");
    return env && *env ? parse(env, "BUSGAME_ADS") : NetworkSettings{};
  }();
  return s;
}

const char* kindName(AdKind k) {
  switch (k) {
    case AdKind::Banner:
      return "banner";
    case AdKind::Interstitial:
      return "interstitial";
    case AdKind::Rewarded:
      return "rewarded";
    case AdKind::Native:
      return "native";
  }
  // Reached just for a value outside the enumeration.
  return "banner";
}

// Compares with kindName, so the two cannot drift apart. out is left untouched when the name is
// unknown.
bool parseKind(const std::string& name, AdKind& out) {
  for (AdKind k : {AdKind::Banner, AdKind::Interstitial, AdKind::Rewarded, AdKind::Native})
    if (name == kindName(k)) {
      out = k;
      return true;
    }
  return false;
}

// Joins the fixed text for the code with the detail in brackets, when there is one.
AdError errorOf(int code, const std::string& detail) {
  std::string d;
  switch (code) {
    case kMissingUnitId:
      d = "the ad unit id is missing";
      break;
    case kNotInitialised:
      d = "the SDK is not initialised";
      break;
    case kNoFill:
      d = "no fill: the network has no ad for this request";
      break;
    case kNothingToShow:
      d = "no ad is loaded to show";
      break;
    case kNoConnection:
      d = "no internet connection";
      break;
    case kScreenBusy:
      d = "another full-screen ad is on screen";
      break;
    default:
      d = "unknown error";
      break;
  }
  if (!detail.empty()) d += " (" + detail + ")";
  return {code, d};
}

// Exactly eight digits or letters a to f; uppercase is refused, in line with the message init
// logs.
bool validAppKey(const std::string& key) {
  return key.size() == 8 &&
         std::all_of(key.begin(), key.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// ---------------------------------------------------------------- the network of a world

namespace {
// The last network handed out; a Ref so that a torn-down world leaves nothing dangling.
engine::Ref<AdNetwork> g_network;

// Holds pointers to string literals, which live as long as the program. slug becomes part of the
// click link.
struct Product {
  const char* title;
  const char* body;
  const char* callToAction;
  const char* slug;
};
// Made-up products: the stand-in never shows anyone's real advertising.
constexpr Product kCatalogue[] = {
    {"Harbour Puzzle", "Match the boats in 300 calm levels.", "Install", "harbour-puzzle"},
    {"Tiny Farm Tycoon", "Grow, sell and build your own farm town.", "Play now", "tiny-farm"},
    {"Rally Kart Mini", "Race your friends on pocket-sized tracks.", "Install", "rally-kart"},
    {"Word Garden", "A word a day keeps your garden blooming.", "Get it", "word-garden"},
    {"Sky Courier", "Fly parcels across a city above the clouds.", "Install", "sky-courier"},
    {"Chef Rush", "Cook, plate and serve before the bell.", "Play free", "chef-rush"},
};
// Counted from the table, so a new product joins the picks at once. It also shifts the picture
// hues and what a given seed selects.
constexpr int kCatalogueSize = static_cast<int>(sizeof kCatalogue / sizeof kCatalogue[0]);

// z is the width and w the height, and points on the edges count as inside.
bool inside(const Rect& r, engine::Vec2 p) { return p.x >= r.x && p.x <= r.x + r.z && p.y >= r.y && p.y <= r.y + r.w; }

// Hue runs from 0 to 1 over six sectors; within a sector q falls while t rises. Hue 0.5 gives h 3
// and f 0, so green and blue both equal value: cyan. hue must not be negative.
void rgbOf(float hue, float value, unsigned char* out) {
  // HSV with full saturation: enough to tell the ads apart on screen.
  const float h = std::fmod(hue, 1.0f) * 6;
  const float f = h - std::floor(h);
  const float q = value * (1 - f);
  const float t = value * f;
  float r = 0, g = 0, b = 0;
  switch (static_cast<int>(h) % 6) {
    case 0:
      r = value, g = t, b = 0;
      break;
    case 1:
      r = q, g = value, b = 0;
      break;
    case 2:
      r = 0, g = value, b = t;
      break;
    case 3:
      r = 0, g = q, b = value;
      break;
    case 4:
      r = t, g = 0, b = value;
      break;
    default:
      r = value, g = 0, b = q;
      break;
  }
  // value has to stay within 0 to 1, or these conversions leave the range of a byte.
  out[0] = static_cast<unsigned char>(r * 255);
  out[1] = static_cast<unsigned char>(g * 255);
  out[2] = static_cast<unsigned char>(b * 255);
  out[3] = 255;
}

// Rows run from the top with four bytes per pixel: in a 256 wide picture, (2, 1) starts at byte
// 1032. There is no bounds check, so callers keep x and y inside the picture.
unsigned char* pixel(GeneratedImage& img, int x, int y) {
  return &img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) *
                   4];
}

// The bytes start at zero, so a pixel stays transparent until it is painted.
std::shared_ptr<GeneratedImage> blank(int width, int height) {
  auto img = std::make_shared<GeneratedImage>();
  img->width = width;
  img->height = height;
  img->rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  return img;
}

// Counts pictures painted, not handed out: a cached picture adds nothing when it is used again.
std::size_t g_picturesMade = 0;

std::shared_ptr<const GeneratedImage> pictureOf(float hue, int variant) {
  ++g_picturesMade;
  auto made = blank(256, 144);
  GeneratedImage& img = *made;
  const float cx = 256 * 0.3f, cy = 144 * 0.5f, radius = 144 * 0.28f;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      unsigned char* p = pixel(img, x, y);
      // The left edge has a brightness of 0.95, falling to about 0.45 at the right.
      const float shade = 0.95f - 0.5f * static_cast<float>(x) / static_cast<float>(img.width);
      // Diagonal stripes 16 pixels wide repeat every 32, and each variant shifts them by 8.
      // Variants 0 to 3 therefore differ and 4 would look like 0, which fits the limit of four
      // images in the settings.
      const bool stripe = ((x + y + variant * 8) / 16) % 2 == 0;
      rgbOf(hue, stripe ? shade : shade * 0.85f, p);
      const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
      // Paints a pale disc of radius about 40 left of the middle, over the stripes.
      if (dx * dx + dy * dy < radius * radius) p[0] = p[1] = p[2] = 235;
    }
  return made;
}

// The triangle spans y 6 to 18 at x 6 and narrows to a single pixel at x 18.
std::shared_ptr<const GeneratedImage> adChoicesLogo() {
  ++g_picturesMade;
  auto made = blank(24, 24);
  GeneratedImage& img = *made;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      unsigned char* p = pixel(img, x, y);
      // A white triangle pointing right on light blue, as the AdChoices mark reads from afar.
      const bool mark = x >= 6 && x <= 18 && std::abs(y - 12) <= (18 - x) / 2;
      p[0] = mark ? 255 : 0;
      p[1] = mark ? 255 : 170;
      p[2] = mark ? 255 : 220;
      p[3] = 255;
    }
  return made;
}
// A native ad's pictures are the same for every ad of a product: made once, ahead of the
// level that shows them, rather than inside the frame in which the ad arrives.
std::shared_ptr<const GeneratedImage> cachedPicture(int product, int variant) {
  // Entries stay for the life of the process, across worlds. There is no lock, so calls must come
  // from one thread.
  static std::map<std::pair<int, int>, std::shared_ptr<const GeneratedImage>> made;
  auto& slot = made[{product, variant}];
  // Product 3 of 6 gets hue 0.5, which spreads the products evenly round the colour circle.
  if (!slot) slot = pictureOf(static_cast<float>(product) / static_cast<float>(kCatalogueSize), variant);
  return slot;
}

std::shared_ptr<const GeneratedImage> cachedLogo() {
  static const std::shared_ptr<const GeneratedImage> logo = adChoicesLogo();
  return logo;
}

// Each ad holds its pictures through a handle of its own, so that the network's list of
// texture names still forgets an ad's names when the ad goes, while the pixels stay made.
std::shared_ptr<const GeneratedImage> handleOf(std::shared_ptr<const GeneratedImage> picture) {
  // The returned pointer shares ownership of the holder, not of the picture itself. When an ad
  // drops it the holder dies and weak references to it expire, even though the cache still owns
  // the pixels.
  auto holder = std::make_shared<std::shared_ptr<const GeneratedImage>>(std::move(picture));
  // Read before holder is moved from; afterwards it would be null.
  const GeneratedImage* raw = holder->get();
  return std::shared_ptr<const GeneratedImage>(std::move(holder), raw);
}
}  // namespace

std::size_t nativePicturesMade() { return g_picturesMade; }

std::shared_ptr<const GeneratedImage> AdNetwork::nativePicture(int product, int index) {
  return handleOf(cachedPicture(product, index));
}

std::shared_ptr<const GeneratedImage> AdNetwork::adChoicesPicture() { return handleOf(cachedLogo()); }

// Creates the network on first use and marks its object to survive scene loads, so loaded ads and
// counters carry over from one scene to the next.
AdNetwork& AdNetwork::current() {
  engine::World& world = engine::World::current();
  if (AdNetwork* n = find(world)) return *n;
  engine::SceneObject& obj = world.createObject("AdNetwork");
  world.DontDestroyOnLoad(obj);
  AdNetwork& n = obj.AddComponent<AdNetwork>();
  g_network = &n;
  return n;
}

// The remembered network is used just when it belongs to the world asked about; otherwise that
// world is searched and a hit remembered. Unlike current, this creates nothing and may return
// null.
AdNetwork* AdNetwork::find(const engine::World& world) {
  if (AdNetwork* n = g_network.get(); n != nullptr && &n->world() == &world) return n;
  AdNetwork* n = world.findObjectOfType<AdNetwork>();
  if (n != nullptr) g_network = n;
  return n;
}

// Seeds the random sequence and paints the native pictures in advance. With images set to 2 that
// means 12 pictures and the logo, and a later Awake finds them in the cache.
void AdNetwork::Awake() {
  rng_ = NetworkSettings::active().seed;
  for (int product = 0; product < kCatalogueSize; ++product)
    for (int i = 0; i < NetworkSettings::active().images; ++i) cachedPicture(product, i);
  cachedLogo();
  // The hook can outlive this component, so the lambda holds a shared alive flag and checks it
  // before touching any member. It ticks without delivering, so posted events wait for Update.
  world().whileSuspended = [this, alive = aliveToken()](double realDt) {
    if (*alive) tick(static_cast<float>(realDt));
  };
}

// Lifts the suspension just when its own ad caused it. Without this, destroying the network during
// an ad would leave the world suspended.
void AdNetwork::OnDestroy() {
  if (hasCover_) world().suspended = false;
  world().whileSuspended = nullptr;
}

// Ticking first lets events posted by timers that run out now reach their handlers in the same
// Update. Unscaled time keeps ads running while the game's time scale is zero.
void AdNetwork::Update() {
  tick(time().unscaledDeltaTime);
  deliver();
}

// Advances the full-screen ad and the load timers by real seconds, then runs what has fallen due.
void AdNetwork::tick(float realDt) {
  // A phone in the background runs no ad and answers no request.
  if (appPaused_) return;
  if (hasCover_) {
    cover_.elapsed += realDt;
    // The tolerance absorbs rounding from many small steps, so the ad does not last a frame too
    // long. Running out counts as finished for a rewarded video alone, which is what earns the
    // reward.
    if (cover_.elapsed + 1e-5f >= cover_.length) uncover(cover_.kind == AdKind::Rewarded);
  }
  // Due timers are moved out before they run, because a callback may call after, and growing
  // timers_ during a walk over it would invalidate the walk.
  std::vector<Timer> due;
  for (Timer& t : timers_) t.left -= realDt;
  for (Timer& t : timers_)
    if (t.left <= 1e-5f) due.push_back(std::move(t));
  // Must use the same limit as the line that moved the timers out. A smaller one would leave
  // emptied callbacks behind, and a larger one would drop timers that never ran.
  std::erase_if(timers_, [](const Timer& t) { return t.left <= 1e-5f; });
  // The most overdue comes first. With 0.1 and 0.3 seconds left, a step of 0.5 leaves -0.4 and
  // -0.2, so the former runs first; equal times run in request order.
  std::sort(due.begin(), due.end(),
            [](const Timer& a, const Timer& b) { return a.left != b.left ? a.left < b.left : a.seq < b.seq; });
  // A timer started in here waits for the next tick, even with a delay of zero.
  for (Timer& t : due) t.done();
  refreshMirrors();
}

void AdNetwork::deliver() {
  // Events raised by a handler wait for the next frame, as the SDK posts them to the main loop.
  std::vector<std::function<void()>> batch;
  // Swapping leaves an empty queue for handlers to post into while the batch is being walked.
  batch.swap(outbox_);
  for (auto& e : batch) e();
  refreshMirrors();
}

// A negative delay counts as zero. The sequence number preserves request order among timers that
// fall due together.
void AdNetwork::after(float seconds, std::function<void()> done) {
  timers_.push_back({std::max(0.0f, seconds), timerSeq_++, std::move(done)});
}

double AdNetwork::uniform() {
  // splitmix64: the same seed gives the same fills on every machine.
  rng_ += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = rng_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // Keeps the top 53 bits, as many as a double holds exactly, so the result is at least 0 and
  // below 1.
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

// A fill of 1 succeeds every time and a fill of 0 never, because uniform stays below 1. Offline
// answers without drawing a number, so it does not advance the random sequence.
bool AdNetwork::filled() {
  const NetworkSettings& s = NetworkSettings::active();
  if (s.offline) return false;
  return uniform() < s.fill;
}

AdError AdNetwork::noAnswer() { return errorOf(NetworkSettings::active().offline ? kNoConnection : kNoFill); }

// A draw of 0.5 gives index 3 of 6. Each pick uses up one number, so the order of requests
// influences which products a seed produces. Keeping the index in c.product lets native ads find
// the matching pictures.
AdNetwork::Creative AdNetwork::pick(const char* kindWord) {
  const int i = std::min(kCatalogueSize - 1, static_cast<int>(uniform() * kCatalogueSize));
  const Product& p = kCatalogue[i];
  Creative c;
  c.title = p.title;
  c.body = p.body;
  c.callToAction = p.callToAction;
  c.link = std::string("https://example.com/ads/") + p.slug + "?from=" + kindWord;
  c.product = i;
  return c;
}

// Needs both a successful init and this unit among those it was given.
bool AdNetwork::unitReady(const char* unit) const { return initialised && units_.count(unit) > 0; }

// Copies private state into the fields that describe publishes. Call it after changing the cover
// or the banner flags, or observers read old values until the next tick.
void AdNetwork::refreshMirrors() {
  fullScreen = hasCover_ ? sdk::kindName(cover_.kind) : "";
  bannerShown = bannerLoaded_ && bannerVisible_;
  secondsLeft = hasCover_ ? std::max(0.0f, cover_.length - cover_.elapsed) : 0;
}

void AdNetwork::openLink(const std::string& link) { world().platform().OpenURL(link); }

// ---------------------------------------------------------------- the front end

std::vector<ScreenAd> AdNetwork::onScreen(engine::Vec2 screen) const {
  // Computes the layout from the present state, measured from the top left, and changes nothing.
  // The banner comes first so that a full-screen ad is drawn over it.
  std::vector<ScreenAd> out;
  // On a 1280 by 720 screen the scale is 1.5, so a standard banner is 480 by 75 and at the bottom
  // sits at (400, 645). Shorter screens are not scaled below 1.
  const float s = std::max(1.0f, screen.y / 480.0f);
  if (bannerLoaded_ && bannerVisible_) {
    engine::Vec2 size{320, 50};
    if (bannerSize_ == BannerSize::Large) size = {320, 90};
    if (bannerSize_ == BannerSize::Rectangle) size = {300, 250};
    size *= s;
    ScreenAd a;
    a.kind = AdKind::Banner;
    a.label = "Ad";
    a.title = banner_.creative.title;
    a.body = banner_.creative.body;
    a.callToAction = banner_.creative.callToAction;
    a.panel = {(screen.x - size.x) / 2, bannerPosition_ == BannerPosition::Top ? 0 : screen.y - size.y, size.x, size.y};
    // The whole strip reacts to a click, not just the button drawn on it.
    a.action = a.panel;
    out.push_back(a);
  }
  if (hasCover_) {
    ScreenAd a;
    a.kind = cover_.kind;
    a.label = cover_.kind == AdKind::Rewarded ? "Rewarded video" : "Advertisement";
    a.title = cover_.creative.title;
    a.body = cover_.creative.body;
    a.callToAction = cover_.creative.callToAction;
    a.secondsLeft = std::max(0.0f, cover_.length - cover_.elapsed);
    // Rounds up, so 4.2 seconds reads 5 and the count reaches 0 at the very end. The small
    // subtraction keeps 5.00001 from reading 6.
    const int whole = static_cast<int>(std::ceil(a.secondsLeft - 1e-4f));
    a.status = (cover_.kind == AdKind::Rewarded ? "Reward in " : "Closes in ") + std::to_string(whole) + " s";
    a.closeable = true;
    a.panel = {0, 0, screen.x, screen.y};
    // At scale 1.5 on a 1280 wide screen this is a 60 pixel square at x 1196, 24 from the top and
    // from the right edge.
    a.close = {screen.x - 56 * s, 16 * s, 40 * s, 40 * s};
    a.action = {(screen.x - 260 * s) / 2, screen.y - 110 * s, 260 * s, 64 * s};
    out.push_back(a);
  }
  return out;
}

// Closing by hand counts as unfinished, so a rewarded video pays nothing however little time was
// left.
bool AdNetwork::closeFullScreen() {
  if (!hasCover_) return false;
  uncover(false);
  return true;
}

// Returns false when no such ad is on screen. Clicking a full-screen ad opens its link but leaves
// the ad up and its countdown running.
bool AdNetwork::clickAction(AdKind kind) {
  switch (kind) {
    case AdKind::Banner:
      if (!(bannerLoaded_ && bannerVisible_)) return false;
      ++adClicks;
      post([this] { events_.bannerClicked.fire(); });
      post([this] { events_.bannerScreenPresented.fire(); });
      // The link opens at once, while the four events around it are queued and arrive later in
      // this order.
      openLink(banner_.creative.link);
      post([this] { events_.bannerLeftApplication.fire(); });
      post([this] { events_.bannerScreenDismissed.fire(); });
      return true;
    case AdKind::Interstitial:
    case AdKind::Rewarded:
      if (!hasCover_ || cover_.kind != kind) return false;
      ++adClicks;
      // A clicked rewarded video is counted but raises no event.
      if (cover_.demandOnly)
        post([this, id = cover_.instanceId] { events_.demandOnlyClicked.fire(id); });
      else if (kind == AdKind::Interstitial)
        post([this] { events_.interstitialClicked.fire(); });
      openLink(cover_.creative.link);
      return true;
    case AdKind::Native:
      return false;  // native ads are clicked through their registered objects
  }
  return false;
}

// Returns whether the click belonged to an ad. A full-screen ad claims every click, including
// those beside its boxes, so none reaches what lies behind it.
bool AdNetwork::clickAt(engine::Vec2 point, engine::Vec2 screen) {
  for (const ScreenAd& a : onScreen(screen)) {
    if (a.kind == AdKind::Banner) {
      // A banner underneath a full-screen ad does not react; the loop goes on to the ad covering
      // it.
      if (!hasCover_ && inside(a.action, point)) return clickAction(AdKind::Banner);
      continue;
    }
    if (inside(a.close, point))
      closeFullScreen();
    else if (inside(a.action, point))
      clickAction(a.kind);
    return true;
  }
  return false;
}

bool AdNetwork::shown(AdKind kind) const {
  switch (kind) {
    case AdKind::Banner:
      return bannerLoaded_ && bannerVisible_;
    case AdKind::Interstitial:
    case AdKind::Rewarded:
      return hasCover_ && cover_.kind == kind;
    case AdKind::Native:
      // The network does not draw native ads itself, so one counts as shown while a registered
      // call-to-action object is alive and active in the scene.
      return std::any_of(registrations_.begin(), registrations_.end(), [](const Registration& r) {
        return r.role == Role::CallToAction && r.obj && r.obj->activeInHierarchy();
      });
  }
  return false;
}

std::shared_ptr<const GeneratedImage> AdNetwork::image(const std::string& textureName) const {
  // Null both for an unknown name and for one whose ad has gone. The returned pointer keeps the
  // pixels alive for as long as the caller holds it.
  auto it = images_.find(textureName);
  return it == images_.end() ? nullptr : it->second.lock();
}

std::shared_ptr<const GeneratedImage> AdNetwork::keepImage(const std::string& name,
                                                           std::shared_ptr<const GeneratedImage> img) {
  // Dropping dead names on each addition keeps the map from growing with every ad ever loaded. The
  // map holds weak references, so the caller must keep the returned pointer.
  std::erase_if(images_, [](const auto& e) { return e.second.expired(); });
  images_[name] = img;
  return img;
}

// ---------------------------------------------------------------- registration and checks

void AdNetwork::CloseAd() { closeFullScreen(); }

// "native" is a valid name and so gives no warning, but clickAction does nothing for it.
void AdNetwork::ClickAd(const std::string& kind) {
  AdKind k{};
  if (!parseKind(kind, k)) {
    Log::Warning("AdNetwork.ClickAd: \"" + kind + "\" is not banner, interstitial or rewarded");
    return;
  }
  clickAction(k);
}

// The first three states are copies kept by refreshMirrors; the others are the working counters
// and flag themselves.
void AdNetwork::describe(engine::Kind<AdNetwork>& k) {
  k.state("fullScreen", &AdNetwork::fullScreen)
      .state("bannerShown", &AdNetwork::bannerShown)
      .state("secondsLeft", &AdNetwork::secondsLeft)
      .state("interstitialsShown", &AdNetwork::interstitialsShown)
      .state("rewardedShown", &AdNetwork::rewardedShown)
      .state("rewardsPaid", &AdNetwork::rewardsPaid)
      .state("bannersLoaded", &AdNetwork::bannersLoaded)
      .state("nativeAdsLoaded", &AdNetwork::nativeAdsLoaded)
      .state("adClicks", &AdNetwork::adClicks)
      .state("initialised", &AdNetwork::initialised)
      .op("CloseAd", &AdNetwork::CloseAd)
      .op("ClickAd", &AdNetwork::ClickAd);
}

// Answers false for an unknown kind, without a world, or when the world has no network. It uses
// find, so asking does not create one.
bool isShown(const std::string& kind) {
  AdKind k{};
  if (!parseKind(kind, k) || !engine::World::exists()) return false;
  AdNetwork* n = AdNetwork::find(engine::World::current());
  return n != nullptr && n->shown(k);
}

}  // namespace sdk
