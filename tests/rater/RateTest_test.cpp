// The Rate Test tab against the stand-in rating engine and the sample data folder: the
// destination kinds, the engine calls in their order, the result texts, and a click that
// comes during a cycle.
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "testsupport/CycleWindow.h"
#include "testsupport/QtApp.h"

namespace corvanta::test {
namespace {

using Lines = std::vector<std::string>;

// Forwards every engine call the rate test makes to the real stand-in and records it with its
// arguments, one text per call.
class RecordingEngine {
 public:
  // Takes a copy of the engine's entry points, then overwrites those in the window's own table.
  // The copy has to come first, or the wrappers would forward to themselves. The entries are plain
  // function pointers, so the lambdas cannot capture and find their recorder through active_; this
  // allows one recorder at a time.
  explicit RecordingEngine(TEngineEntryPoints& bound) : bound_(bound), real_(bound) {
    active_ = this;
    bound.NewSource = [](std::int32_t s, const char* postal) {
      Add("NewSource(" + std::string(postal) + ")");
      active_->real_.NewSource(s, postal);
    };
    bound.NewShipment = [](std::int32_t s, const char* postal, const char* city, const char* state,
                           const char* code, const char* name) {
      Add("NewShipment(" + std::string(postal) + "|" + city + "|" + state + "|" + code + "|" + name + ")");
      active_->real_.NewShipment(s, postal, city, state, code, name);
    };
    bound.SetShipENVDetails = [](std::int32_t s, std::int32_t level, const char* bill, std::int32_t z1,
                                 std::int32_t z2, std::int32_t z3, std::int32_t z4, std::int32_t z5,
                                 std::int32_t z6, std::int32_t z7) {
      // The seven last arguments are joined by a bitwise OR: the text shows 0 only if all of them
      // are 0, and one that is not changes it.
      Add("SetShipENVDetails(" + std::to_string(level) + "|" + bill + "|" +
          std::to_string(z1 | z2 | z3 | z4 | z5 | z6 | z7) + ")");
      active_->real_.SetShipENVDetails(s, level, bill, z1, z2, z3, z4, z5, z6, z7);
    };
    bound.Calculate = [](std::int32_t s) {
      // Calls the engine first, as the recorded text includes the outcome, and hands the engine's
      // raw value back unchanged for the window to judge.
      std::int32_t ok = active_->real_.Calculate(s);
      Add(std::string("Calculate=") + (CalculateOk(ok) ? "true" : "false"));
      return ok;
    };
    bound.GetShipmentCharges = [](std::int32_t s, double* charge, double* u1, double* u2, double* u3, double* u4,
                                  double* add, std::int32_t* surcharge) {
      Add("GetShipmentCharges");
      active_->real_.GetShipmentCharges(s, charge, u1, u2, u3, u4, add, surcharge);
    };
    bound.GetUSCity = [](const char* p, char* out) { Lookup("GetUSCity", &TEngineEntryPoints::GetUSCity, p, out); };
    bound.GetUSState = [](const char* p, char* out) { Lookup("GetUSState", &TEngineEntryPoints::GetUSState, p, out); };
    bound.GetCdnCity = [](const char* p, char* out) { Lookup("GetCdnCity", &TEngineEntryPoints::GetCdnCity, p, out); };
    bound.GetCdnProv = [](const char* p, char* out) { Lookup("GetCdnProv", &TEngineEntryPoints::GetCdnProv, p, out); };
    // The rate test has no business with these two. They are recorded without being forwarded, so
    // a call to either breaks the expected list.
    for (auto* unused : {&bound.SetSingleRateOn, &bound.ClearPackages})
      *unused = [](std::int32_t) { Add("unexpected"); };
  }
  // Puts the whole table back, including entries a test replaced after the recorder was made, and
  // only then clears active_, so that no wrapper is left in the table without a recorder.
  ~RecordingEngine() {
    bound_ = real_;
    active_ = nullptr;
  }
  // A copy would restore the table a second time, while active_ still pointed at the first
  // recorder.
  RecordingEngine(const RecordingEngine&) = delete;
  RecordingEngine& operator=(const RecordingEngine&) = delete;

  // The calls since the last Take().
  Lines Take() { return std::exchange(calls_, {}); }

 private:
  static void Add(const std::string& call) { active_->calls_.push_back(call); }
  // The four lookups share one signature, so a pointer to member picks the entry. The engine fills
  // out before it is read here; a code it does not know shows as nothing after the '='.
  static void Lookup(const char* name, engine::GetUSCityFn TEngineEntryPoints::*fn, const char* postal, char* out) {
    (active_->real_.*fn)(postal, out);
    Add(std::string(name) + "(" + postal + ")=" + out);
  }

  static inline RecordingEngine* active_ = nullptr;
  // Refers to the window's table, so the window has to outlive the recorder.
  TEngineEntryPoints& bound_;
  const TEngineEntryPoints real_;
  Lines calls_;
};

class RateTestTest : public ::testing::Test {
 protected:
  // Fills the input boxes and clicks "&Rate It"; the results as shown.
  Lines Rate(const std::string& to, const std::string& city, const std::string& country, const std::string& bill,
             const std::string& level) {
    // The source is the same for every test, so the zone depends on the destination alone.
    w->ebxPostalFrom->setText("L5B 3C1");
    w->ebxPostalTo->setText(QString::fromLatin1(to.c_str()));
    w->ebxCity->setText(QString::fromLatin1(city.c_str()));
    w->ebxCountryCode->setText(QString::fromLatin1(country.c_str()));
    w->ebxBillOpt->setText(QString::fromLatin1(bill.c_str()));
    w->ebxServiceCode->setText(QString::fromLatin1(level.c_str()));
    // Outside a cycle the handler runs inside click(), so the result boxes can be read at once.
    // During a cycle the click is only held, which is why the last test does not use Rate().
    w->btnRateIt->click();
    return Results();
  }
  // Charge, additional charge, extended-area surcharge: the order of every expected result below.
  Lines Results() {
    return {w->ebxCharge->text().toStdString(), w->ebxAddCharge->text().toStdString(),
            w->ebxExtAreaSurChg->text().toStdString()};
  }

  CycleWindow w;
  // Declared after the window so that it is destroyed first and restores a table that still
  // exists.
  RecordingEngine engine{w->EngineEntryPoints};
};

// From Mississauga (Ontario); envelope = 6.00 + 1.25 x zone + 1.50 x level, fuel 12.5 % of it.
TEST_F(RateTestTest, PricesAnEnvelopeForEachKindOfDestination) {
  struct Case {
    const char* what;
    // The first character of the destination, taken as typed, picks the kind: '%' is US and '#'
    // international, both cut off before the code is sent; anything else is Canadian and goes
    // whole, leading blank included. The city box counts only for international, and so does the
    // country box: "US" beside H2Y 1C6 changes nothing.
    std::string to, city, country, bill, level;
    Lines results;
    // GetShipmentCharges is in the list only where Calculate gives true; after false the window
    // shows zeros without asking for charges.
    Lines calls;   // after NewSource(L5B 3C1)
  };
  // By the formula above, 16.250 for New York at level 1 is 6.00 + 1.25 x 7 + 1.50; 12.5 % of it
  // is 2.03125, rounded to the cent and shown as 2.030. Montreal at level 2 is 6.00 + 1.25 x 2 +
  // 3.00 = 11.500, with 1.4375 shown as 1.440. The surcharge of 3.000 for K0A 1A0 is outside the
  // fuel base: 0.910 comes from 7.25 alone.
  const std::vector<Case> cases = {
      {"US by '%': city and state from the engine, the boxes ignored", "%10001", "Paris", "FR", "P/P", "1",
       {"16.250", "2.030", "0.000"},
       {"GetUSCity(10001)=New York", "GetUSState(10001)=NY", "NewShipment(10001|New York|NY|US|United States)",
        "SetShipENVDetails(1|P/P|0)", "Calculate=true", "GetShipmentCharges"}},
      {"international by '#' with its country's name", "#75008", "Paris", "FR", "F/C", "0",
       {"16.000", "2.000", "0.000"},
       {"NewShipment(75008|Paris||FR|France)", "SetShipENVDetails(0|F/C|0)", "Calculate=true",
        "GetShipmentCharges"}},
      {"international without a country code: code and name empty", "#75008", "Paris", "", "F/C", "0",
       {"0.000", "0.000", "0.000"},
       {"NewShipment(75008|Paris|||)", "SetShipENVDetails(0|F/C|0)", "Calculate=false"}},
      {"international, code not in the table", "#12345", "", "ZZ", "P/P", "0", {"16.000", "2.000", "0.000"},
       {"NewShipment(12345|||ZZ|)", "SetShipENVDetails(0|P/P|0)", "Calculate=true", "GetShipmentCharges"}},
      {"Canadian code sent whole", "H2Y 1C6", "", "US", "TPB", "2", {"11.500", "1.440", "0.000"},
       {"GetCdnCity(H2Y 1C6)=Montreal", "GetCdnProv(H2Y 1C6)=QC",
        "NewShipment(H2Y 1C6|Montreal|QC|CA|Canada)", "SetShipENVDetails(2|TPB|0)", "Calculate=true",
        "GetShipmentCharges"}},
      {"Canadian code with a leading blank, also sent whole", " H2Y 1C6", "", "", "TPB", "2",
       {"11.500", "1.440", "0.000"},
       {"GetCdnCity( H2Y 1C6)=Montreal", "GetCdnProv( H2Y 1C6)=QC", "NewShipment( H2Y 1C6|Montreal|QC|CA|Canada)",
        "SetShipENVDetails(2|TPB|0)", "Calculate=true", "GetShipmentCharges"}},
      {"a blank before '%' makes it Canadian", " %10001", "", "", "P/P", "1", {"0.000", "0.000", "0.000"},
       {"GetCdnCity( %10001)=", "GetCdnProv( %10001)=", "NewShipment( %10001|||CA|Canada)",
        "SetShipENVDetails(1|P/P|0)", "Calculate=false"}},
      {"rural Ontario: the extended-area surcharge", "K0A 1A0", "", "", "SDV", "0", {"7.250", "0.910", "3.000"},
       {"GetCdnCity(K0A 1A0)=", "GetCdnProv(K0A 1A0)=ON", "NewShipment(K0A 1A0||ON|CA|Canada)",
        "SetShipENVDetails(0|SDV|0)", "Calculate=true", "GetShipmentCharges"}},
      {"service level 'abc' goes as 0", "K0A 1A0", "", "", "SDV", "abc", {"7.250", "0.910", "3.000"},
       {"GetCdnCity(K0A 1A0)=", "GetCdnProv(K0A 1A0)=ON", "NewShipment(K0A 1A0||ON|CA|Canada)",
        "SetShipENVDetails(0|SDV|0)", "Calculate=true", "GetShipmentCharges"}},
      {"'%' alone: an empty code to the lookups", "%", "", "", "P/P", "9", {"0.000", "0.000", "0.000"},
       {"GetUSCity()=", "GetUSState()=", "NewShipment(|||US|United States)", "SetShipENVDetails(9|P/P|0)",
        "Calculate=false"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Rate(c.to, c.city, c.country, c.bill, c.level), c.results);
    Lines calls = {"NewSource(L5B 3C1)"};
    calls.insert(calls.end(), c.calls.begin(), c.calls.end());
    // Take() also empties the record, so each case is compared with its own calls only.
    EXPECT_EQ(engine.Take(), calls);
  }
}

TEST_F(RateTestTest, RejectedShipmentShowsZerosOverEarlierResults) {
  ASSERT_EQ(Rate("%10001", "", "", "P/P", "1"), (Lines{"16.250", "2.030", "0.000"}));
  // All three results are above zero here, so a box that the rejected shipment left alone would
  // show.
  ASSERT_EQ(Rate("K0A 1A0", "", "", "SDV", "0"), (Lines{"7.250", "0.910", "3.000"}));
  EXPECT_EQ(Rate("K0A 1A0", "", "", "XYZ", "0"), (Lines{"0.000", "0.000", "0.000"}));
}

TEST_F(RateTestTest, EmptyDestinationOnlySetsTheSourceAndKeepsTheResults) {
  ASSERT_EQ(Rate("%10001", "", "", "P/P", "1"), (Lines{"16.250", "2.030", "0.000"}));
  // Drops the calls of the first rating, so the check below sees those of the empty destination
  // alone.
  engine.Take();
  // Unlike '%' alone, which goes through to Calculate and shows zeros, an empty box ends the test
  // right after NewSource.
  EXPECT_EQ(Rate("", "", "", "P/P", "1"), (Lines{"16.250", "2.030", "0.000"}));
  EXPECT_EQ(engine.Take(), (Lines{"NewSource(L5B 3C1)"}));
  EXPECT_TRUE(w.t.dialogs->Calls().empty());
  EXPECT_EQ(w.Memo(), "") << "nothing goes to the memo";
}

// Charges the engine answers instead of its own, for the next rate tests.
double gCharge = 0, gAdditional = 0;
// Has the signature of GetShipmentCharges and so no place for state: the values come from the two
// globals. The four outputs between charge and add are left unset.
void AnswerCharges(std::int32_t, double* charge, double*, double*, double*, double*, double* add, std::int32_t* sur) {
  *charge = gCharge;
  *add = gAdditional;
  *sur = 0;
}

TEST_F(RateTestTest, ChargesThatAreNoNumberShowAsSuchAndAnEngineFaultLeavesTheProgramRunning) {
  w->EngineEntryPoints.GetShipmentCharges = AnswerCharges;
  gCharge = INFINITY;
  gAdditional = std::nan("");
  EXPECT_EQ(Rate("%10001", "", "", "P/P", "1"), (Lines{"INF", "NAN", "0.000"}));
  gCharge = -INFINITY;
  gAdditional = 1.5;
  EXPECT_EQ(Rate("%10001", "", "", "P/P", "1"), (Lines{"-INF", "1.500", "0.000"}));
  EXPECT_TRUE(w.t.dialogs->Calls().empty());

  // An error inside the handler is shown and logged, as the cycle's are; the window goes on.
  w->EngineEntryPoints.GetShipmentCharges = [](std::int32_t, double*, double*, double*, double*, double*, double*,
                                               std::int32_t*) { throw std::runtime_error("Engine fault: no zone"); };
  // The fault comes before any result box is written, so the values of the rating before it stay.
  EXPECT_EQ(Rate("%10001", "", "", "P/P", "1"), (Lines{"-INF", "1.500", "0.000"}));
  ASSERT_EQ(w.t.dialogs->Calls().size(), 1u);
  EXPECT_EQ(w.t.dialogs->Calls()[0].text, "Engine fault: no zone");
  EXPECT_EQ(w.t.dialogs->Calls()[0].caption, "Corvanta ");
  EXPECT_EQ(w.t.dialogs->Calls()[0].icon, Dialogs::Icon::Error);
  EXPECT_EQ(w.LogLines(), (Lines{"Engine fault: no zone"}));
  EXPECT_FALSE(w->Closed());
  w->EngineEntryPoints.GetShipmentCharges = AnswerCharges;
  gCharge = 12.5;
  // The 1.500 is still gAdditional from above; the new 12.500 shows that the handler works again
  // after the fault.
  EXPECT_EQ(Rate("%10001", "", "", "P/P", "1"), (Lines{"12.500", "1.500", "0.000"}));
}

TEST_F(RateTestTest, ClickDuringACycleWaitsForItsEnd) {
  // Filled by hand, as Rate() would click at once, before the cycle has begun.
  w->ebxPostalFrom->setText("L5B 3C1");
  w->ebxPostalTo->setText("%10001");
  w->ebxBillOpt->setText("P/P");
  w->ebxServiceCode->setText("1");
  // The click waits in the event queue; the cycle's own message handling delivers it.
  bool clicked = false;
  // Due at once but delivered only when events are handled, which first happens inside Cycle().
  QTimer::singleShot(0, w.t.operator->(), [&] {
    clicked = true;
    w->btnRateIt->click();
  });
  w.DropBid("b1");
  w.Cycle();
  ASSERT_TRUE(clicked);
  // Not even NewSource, which any click outside a cycle sends first.
  EXPECT_EQ(engine.Take(), Lines{}) << "nothing reaches the engine before the cycle has ended";
  EXPECT_FALSE(w->btnRateIt->isEnabled()) << "a held test disables the button";
  EXPECT_EQ(Results(), (Lines{"", "", ""}));

  // The held test runs from the event loop once the cycle is over, so the window needs time to
  // handle events.
  ProcessEventsFor(400);
  EXPECT_EQ(Results(), (Lines{"16.250", "2.030", "0.000"}));
  // Seven calls are exactly one US rating: NewSource, two lookups, NewShipment, SetShipENVDetails,
  // Calculate and GetShipmentCharges. A held click that ran twice would give fourteen.
  EXPECT_EQ(engine.Take().size(), 7u);
  EXPECT_TRUE(w->btnRateIt->isEnabled());
}

}  // namespace
}  // namespace corvanta::test
