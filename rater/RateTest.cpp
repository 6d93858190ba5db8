// The Rate Test tab: one envelope priced by hand through the engine session of the rating stage.
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "rater/Cp1252.h"
#include "rater/RateResultText.h"
#include "rater/Rater.h"
#include "stages/BidTables.h"
#include "support/OpenedTable.h"
#include "support/Util.h"

namespace corvanta {

namespace {

// How often a test held back by a running cycle looks whether the cycle has ended.
constexpr int kHeldTestPollMs = 100;

std::string Text(const QLineEdit* e) { return ToCp1252(e->text()); }

// A place lookup of the engine: its buffer's text up to the first NUL.
std::string Lookup(void (*lookup)(const char*, char*), const std::string& postal) {
  char out[kEngineLookupSize] = {};
  lookup(postal.c_str(), out);
  out[kEngineLookupSize - 1] = '\0';
  return out;
}

// The name of the country code in the data folder's "Country" table; "" when the table or the
// code is not there.
std::string CountryName(Code4 session, const std::string& dataFolder, const std::string& code) {
  std::string name;
  namespace table = bidtables::country;
  TOpenedTable country(mOpen(session, dataFolder + table::kTable, table::kTag));
  if (country && !code.empty() && seek(country.get(), code) == kDbOk) fetch(country.get(), table::name, name);
  return name;
}

// A test held back by a cycle runs once the timer runs again, unless the window closed.
void RunHeldRateTest(TMainRateForm* form) {
  if (form->Closed()) return;
  if (!form->tmrMain->isActive()) {
    QTimer::singleShot(kHeldTestPollMs, form, [form] { RunHeldRateTest(form); });
    return;
  }
  form->btnRateIt->setEnabled(true);
  form->btnRateItClick();
}

}  // namespace

void TMainRateForm::btnRateItClick() {
  Guarded([this] { RateIt(); });
}

void TMainRateForm::RateIt() {
  // The rating stage owns the engine session from its first NewSource to its end, and the
  // stages handle window messages between records: a click during a cycle is held until the
  // cycle has ended (the timer runs again), with the button disabled meanwhile.
  if (!tmrMain->isActive()) {
    // A disabled button means a test is already held.
    if (Closed() || !btnRateIt->isEnabled()) return;
    btnRateIt->setEnabled(false);
    QTimer::singleShot(kHeldTestPollMs, this, [this] { RunHeldRateTest(this); });
    return;
  }
  // An engine that lacks an entry point never gets called.
  if (!EngineEntryPoints.Complete()) return;
  const TEngineEntryPoints& e = EngineEntryPoints;

  e.NewSource(EngineSession, Text(ebxPostalFrom).c_str());
  const std::string to = Text(ebxPostalTo);
  if (to.empty()) return;
  if (to[0] == '%') {
    const std::string postal = to.substr(1);
    const std::string city = Lookup(e.GetUSCity, postal);
    const std::string state = Lookup(e.GetUSState, postal);
    e.NewShipment(EngineSession, postal.c_str(), city.c_str(), state.c_str(), "US", "United States");
  } else if (to[0] == '#') {
    const std::string postal = to.substr(1);
    const std::string code = Text(ebxCountryCode);
    const std::string name = CountryName(DbfSession, DataFolder, code);
    e.NewShipment(EngineSession, postal.c_str(), Text(ebxCity).c_str(), "", code.c_str(), name.c_str());
  } else {
    const std::string city = Lookup(e.GetCdnCity, to);
    const std::string province = Lookup(e.GetCdnProv, to);
    e.NewShipment(EngineSession, to.c_str(), city.c_str(), province.c_str(), "CA", "Canada");
  }
  e.SetShipENVDetails(EngineSession, StrToIntZero(Text(ebxServiceCode)), Text(ebxBillOpt).c_str(), 0, 0, 0, 0,
                      0, 0, 0);

  double charge = 0, additional = 0;
  std::int32_t surcharge = 0;
  if (CalculateOk(e.Calculate(EngineSession))) {
    double unused[4] = {};
    e.GetShipmentCharges(EngineSession, &charge, &unused[0], &unused[1], &unused[2], &unused[3], &additional,
                         &surcharge);
  }
  ebxCharge->setText(QString::fromLatin1(RateResultText(charge).c_str()));
  ebxAddCharge->setText(QString::fromLatin1(RateResultText(additional).c_str()));
  ebxExtAreaSurChg->setText(QString::fromLatin1(RateResultText(surcharge).c_str()));
}

}  // namespace corvanta
