#include "engine/StaticMesh.h"

#include "engine/Registry.h"

namespace engine {

static_assert(sizeof(float) == 4 && sizeof(int) == 4, "packed lists hold 32-bit values");

namespace {
// 0..63 for the alphabet, 64 for anything else: one look-up a character, since a town's
// meshes are megabytes of this.
struct Base64Table {
  unsigned char v[256];
  constexpr Base64Table() : v() {
    for (unsigned char& c : v) c = 64;
    for (int i = 0; i < 26; ++i) {
      v['A' + i] = static_cast<unsigned char>(i);
      v['a' + i] = static_cast<unsigned char>(26 + i);
    }
    for (int i = 0; i < 10; ++i) v['0' + i] = static_cast<unsigned char>(52 + i);
    v[static_cast<unsigned char>('+')] = 62;
    v[static_cast<unsigned char>('/')] = 63;
  }
};
constexpr Base64Table kBase64;
}  // namespace

// With padding stripped, lengths 4, 3 and 2 give 3, 2 and 1 bytes. A remainder of one character
// carries just 6 bits, too few for a byte, hence npos.
std::size_t base64Size(std::string_view text) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  return text.size() % 4 == 1 ? std::string::npos : text.size() * 3 / 4;
}

bool decodeBase64(std::string_view text, char* out) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  std::size_t i = 0;
  // Whole groups of four characters make three bytes.
  for (; i + 4 <= text.size(); i += 4) {
    const unsigned a = kBase64.v[static_cast<unsigned char>(text[i])],
                   b = kBase64.v[static_cast<unsigned char>(text[i + 1])],
                   c = kBase64.v[static_cast<unsigned char>(text[i + 2])],
                   d = kBase64.v[static_cast<unsigned char>(text[i + 3])];
    // Alphabet values stay below 64, so one test of the combined bits catches a bad character in
    // any of the four. Bytes from earlier groups are already in `out` by then.
    if ((a | b | c | d) & 64u) return false;
    const unsigned n = (a << 18) | (b << 12) | (c << 6) | d;
    *out++ = static_cast<char>(n >> 16);
    *out++ = static_cast<char>((n >> 8) & 0xffu);
    *out++ = static_cast<char>(n & 0xffu);
  }
  // Two or three characters may remain. "TWE" is 19, 22, 4: after 12 bits the top 8 give 77, after
  // the next 6 come 97, and the last 2 bits are dropped.
  unsigned acc = 0;
  int bits = 0;
  for (; i < text.size(); ++i) {
    const unsigned v = kBase64.v[static_cast<unsigned char>(text[i])];
    if (v & 64u) return false;
    acc = (acc << 6) | v;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      *out++ = static_cast<char>((acc >> bits) & 0xffu);
    }
  }
  return true;
}

bool decodeBase64(std::string_view text, std::string& out) {
  const std::size_t n = base64Size(text);
  if (n == std::string::npos) return false;
  out.assign(n, '\0');
  return decodeBase64(text, out.data());
}

void Paint::describe(Fields<Paint>& f) { f.field("color", &Paint::color).field("pattern", &Paint::pattern); }

std::string StaticMesh::problem() const {
  if (vertices.size() % 3 != 0)
    return "vertices: needs three numbers per vertex, found " + std::to_string(vertices.size());
  if (triangles.size() % 3 != 0)
    return "triangles: needs three indices per triangle, found " + std::to_string(triangles.size());
  // The division is exact here, because a length that is no multiple of three has already
  // returned.
  const std::size_t n = vertexCount();
  for (std::size_t i = 0; i < triangles.size(); ++i)
    if (triangles[i] < 0 || static_cast<std::size_t>(triangles[i]) >= n)
      return "triangles[" + std::to_string(i) + "]: " + std::to_string(triangles[i]) + " is not a vertex index";
  if (parts.size() % 2 != 0) return "parts: needs pairs of paint index and triangle count";
  std::size_t covered = 0;
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    if (parts[i] < 0 || static_cast<std::size_t>(parts[i]) >= paints.size())
      return "parts[" + std::to_string(i) + "]: " + std::to_string(parts[i]) + " is not a paint index";
    if (parts[i + 1] < 0) return "parts[" + std::to_string(i + 1) + "]: a triangle count cannot be negative";
    covered += static_cast<std::size_t>(parts[i + 1]);
  }
  // The runs must cover the mesh exactly: parts 0, 2, 1, 1 need 3 triangles, so 9 indices. Empty
  // parts fit only a mesh without triangles.
  if (covered != triangles.size() / 3)
    return "parts: paint " + std::to_string(covered) + " triangles, the mesh has " +
           std::to_string(triangles.size() / 3);
  return {};
}

void StaticMesh::describe(Kind<StaticMesh>& k) {
  k.field("vertices", &StaticMesh::vertices)
      .field("triangles", &StaticMesh::triangles)
      .field("paints", &StaticMesh::paints)
      .field("parts", &StaticMesh::parts);
}

}  // namespace engine
