// The component registry: named operations reached from UI bindings, scenarios and
// messages, with arguments converted only where nothing is lost.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/Registry.h"
#include "tests/engine/TestKinds.h"

namespace enginetest {
namespace {
using engine::OpArg;
using engine::Registry;

// Calls named operations on Probe components through the registry and through messages, and checks
// how their arguments and whole JSON documents are read. The fixture puts two Probes with a
// Fielded between them on one object. What a call did shows in three places: the probe's fields,
// the journal, with entries such as "p.SetSpeed", and the context's error log. The constructor
// empties the journal after adopting the scene, so a test starts with no entries from the setup.
// The JSON document test stands apart and needs no fixture.
class RegistryTest : public EngineTest {
 protected:
  RegistryTest() {
    ctx.adopt(R"({"objects": [{"name": "Bus", "components": [
      {"kind": "Probe", "label": "p"}, {"kind": "Fielded"}, {"kind": "Probe", "label": "q"}]}]})");
    journal().clear();
  }
  // The cast is unchecked and relies on the Probe labelled "p" being listed first in the scene.
  // Putting another kind before it would make this undefined behaviour.
  Probe& p() { return *static_cast<Probe*>(ctx.object("Bus").components()[0].get()); }
};

// What the operation left behind, as the argument it took.
OpArg Effect(const Probe& p, const std::string& op) {
  if (op == "SetCount") return p.count;
  if (op == "SetSpeed") return p.speed;
  if (op == "SetFlag") return p.flag;
  if (op == "SetName") return p.text;
  // Every other name ends here, which suits Ping. A new operation with its own field needs a
  // branch above, or its rows would be compared with the ping count.
  return p.pings;
}

TEST_F(RegistryTest, CallConvertsArgumentsOnlyWhereNothingIsLost) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* op;
    OpArg arg;
    bool accepted;
    OpArg effect;  // what the operation received, when accepted
    const char* why;
  };
  // An int takes 3.0f as 3, but 2.5f would lose its half and 3e9f lies beyond the largest int,
  // 2147483647. Refused rows leave the effect empty because it is not compared.
  const Case cases[] = {
      {"Ping", {}, true, 1, "no argument"},
      {"Ping", 3, true, 1, "an argument for an operation without one is dropped"},
      {"SetCount", 3, true, 3, "an int"},
      {"SetCount", 3.0f, true, 3, "a whole float"},
      {"SetCount", -2.0f, true, -2, "a whole negative float"},
      {"SetCount", true, true, 1, "a bool counts 1"},
      {"SetCount", 2.5f, false, {}, "a fraction would be cut off"},
      {"SetCount", 3e9f, false, {}, "too large for an int"},
      {"SetCount", -3e9f, false, {}, "too small for an int"},
      {"SetCount", inf, false, {}, "infinite"},
      {"SetCount", std::nanf(""), false, {}, "not a number"},
      {"SetCount", std::string("3"), false, {}, "text is not a number"},
      {"SetCount", {}, false, {}, "a missing argument"},
      {"SetSpeed", 2, true, 2.0f, "an int widens"},
      {"SetSpeed", 2.5f, true, 2.5f, "a float"},
      {"SetSpeed", true, false, {}, "a bool is not a speed"},
      {"SetSpeed", std::string("fast"), false, {}, "text"},
      {"SetSpeed", {}, false, {}, "a missing argument"},
      {"SetFlag", true, true, true, "a bool"},
      {"SetFlag", 0, true, false, "0 is false"},
      {"SetFlag", 1, true, true, "1 is true"},
      {"SetFlag", 1.0f, false, {}, "a float is not a flag"},
      {"SetFlag", std::string("true"), false, {}, "text"},
      {"SetName", std::string("Bus 3"), true, std::string("Bus 3"), "text"},
      {"SetName", 3, false, {}, "a number is not text"},
      {"Nope", {}, false, {}, "no such operation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " with " + engine::opArgText(c.arg) + ": " + c.why);
    Probe& probe = p();
    // All rows share one probe, so its fields, the journal and the log are reset first. Otherwise
    // the second Ping row would count 2 pings instead of 1.
    probe.count = 0;
    probe.speed = 0;
    probe.flag = false;
    probe.text.clear();
    probe.pings = 0;
    journal().clear();
    ctx.clearLog();
    EXPECT_EQ(Registry::call(probe, c.op, c.arg), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(Effect(probe, c.op), c.effect);
      EXPECT_TRUE(ctx.errors().empty());
    } else {
      // Probe operations write to the journal, so an empty one shows that the refusal came before
      // the operation's body was entered.
      EXPECT_TRUE(journal().empty()) << "the operation ran";
      ASSERT_EQ(ctx.errors().size(), 1u);
      EXPECT_NE(ctx.errors()[0].find(c.op), std::string::npos) << ctx.errors()[0];
    }
  }
}

TEST_F(RegistryTest, AFailingOperationIsContainedAtTheCall) {
  p().failIn = "Ping";
  // True means that the operation was found and its argument fitted, not that it succeeded. The
  // failure is reported only as one line in the error log.
  EXPECT_TRUE(Registry::call(p(), "Ping", {}));
  ASSERT_EQ(ctx.errors().size(), 1u);
  EXPECT_EQ(ctx.errors()[0], "scene (none), object Bus, component Probe, callback Ping: p failed on purpose");
}

TEST_F(RegistryTest, AMessageReachesEveryComponentOfTheObjectThatHasTheOperation) {
  // The message is sent from p but goes to the whole object, so q gets it too, in component order.
  // An unknown operation is silent here, while Registry::call logs an error for it.
  p().SendMessage("SetSpeed", 2.5f);
  p().SendMessage("NoSuchOperation");
  EXPECT_EQ(journal(), (std::vector<std::string>{"p.SetSpeed", "q.SetSpeed"}));
  EXPECT_TRUE(ctx.errors().empty()) << "components without the operation are passed over quietly";
}

TEST_F(RegistryTest, RegisteringAKindAgainLeavesItsComponentsIntact) {
  // Comparing addresses shows that adding the kind again keeps the existing entry instead of
  // putting a new one in its place, so what live components refer to stays valid.
  const engine::KindInfo* before = &p().kind();
  Registry::instance().add<Probe>("Probe");
  EXPECT_EQ(Registry::instance().find("Probe"), before);
  EXPECT_EQ(p().kindName(), "Probe");
  EXPECT_TRUE(Registry::call(p(), "Ping", {}));
}

TEST_F(RegistryTest, ArgumentsReadFromJsonKeepTheirType) {
  struct Case {
    const char* json;
    OpArg want;
  };
  const Case cases[] = {
      {"null", {}}, {"true", true}, {"3", 3}, {"-3", -3}, {"2.5", 2.5f}, {"\"Bus\"", std::string("Bus")},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::opArgFromJson(engine::Json::parse(c.json)), c.want) << c.json;
  EXPECT_THROW(engine::opArgFromJson(engine::Json::parse("[1]")), engine::FieldError);
  EXPECT_THROW(engine::opArgFromJson(engine::Json::parse("5000000000")), engine::FieldError) << "too large for an int";
}

// Documents read as nlohmann's own parser reads them, whichever parser the build uses:
// number types, a key given twice, escapes; and the limits still refuse what they refused.
TEST(JsonTextTest, DocumentsReadAsNlohmannReadsThemAndTheLimitsHold) {
  // The large integers are 2^64 - 1, the top of the unsigned 64-bit range, and 2^63, one more than
  // a signed 64-bit integer can hold.
  for (const char* text : {R"([5, -5, 0, 1.5, -2e-3, 18446744073709551615, 9223372036854775808, 1e300])",
                           R"({"a": 1, "b": {"c": [true, false, null]}, "a": "last"})", R"({"s": "\u00e9\n\"q\""})",
                           R"(  "text at the top"  )", "[[[[]]]]"}) {
    const engine::Json got = engine::parseJsonText(text), want = engine::Json::parse(text);
    EXPECT_EQ(got, want) << text;
    // The same values with the same types: an unsigned 5 and a signed 5 compare equal.
    std::function<void(const engine::Json&, const engine::Json&)> sameTypes = [&](const auto& a, const auto& b) {
      // A failed ASSERT returns from this lambda call only, so the test goes on and the remaining
      // documents are still compared.
      ASSERT_EQ(a.type(), b.type()) << text << " at " << a.dump();
      if (a.is_structured())
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) sameTypes(*ia, *ib);
    };
    sameTypes(got, want);
  }
  // Nesting exactly at the limit must pass, and one more pair of brackets around it must fail.
  const std::string deepest = std::string(engine::kMaxJsonDepth, '[') + std::string(engine::kMaxJsonDepth, ']');
  EXPECT_NO_THROW(engine::parseJsonText(deepest));
  EXPECT_THROW(engine::parseJsonText("[" + deepest + "]"), engine::JsonTextError);
  // In order: no document at all, a trailing comma, text after the end, a number too large for a
  // double, and a byte that is not valid UTF-8.
  for (const char* bad : {"", "[1,]", "{\"a\": 1} x", "1e400", "[\"\xff\"]"})
    EXPECT_THROW(engine::parseJsonText(bad), engine::JsonTextError) << bad;
}

}  // namespace
}  // namespace enginetest
