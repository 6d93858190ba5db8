// The settings file "KivBids.Ini" beside the executable, and the Setup tab's edit boxes.
#include <QLineEdit>

#include "rater/Cp1252.h"
#include "support/IniFile.h"
#include "rater/Rater.h"
#include "support/WholeNumber.h"

namespace corvanta {

namespace {

// The edit boxes hold Unicode, the settings fields and the file Cp1252 bytes; these helpers
// convert on the way in and out.
std::string Text(const QLineEdit* e) { return ToCp1252(e->text()); }
void Show(QLineEdit* e, const std::string& text) { e->setText(FromCp1252(text)); }
void Show(QLineEdit* e, std::int32_t value) { e->setText(QString::number(value)); }

}  // namespace

// Start-up calls this after SetCostModelDefaults, so the defaults are the first fallback, and
// before SetWorkFolders. Apply and Cancel call it again to refill the boxes.
void TMainRateForm::LoadSettings() {
  // Each value read falls back on the field's current value.
  const TIniFile ini(FProgramFolder + "/" + kSettingsFileName);
  FtpRecvDir = ini.ReadString("FTPDirs", "RecvDir", FtpRecvDir);
  FtpSendDir = ini.ReadString("FTPDirs", "SendDir", FtpSendDir);
  Show(ebxReceiveDir, FtpRecvDir);
  Show(ebxSendDir, FtpSendDir);
  SmtpUserID = ini.ReadString("SMTP", "UserID", SmtpUserID);
  SmtpHost = ini.ReadString("SMTP", "Host", SmtpHost);
  // A port still at 0 becomes 25 before the read, so a missing key gives 25; a port set earlier,
  // say 587, stays the fallback.
  if (SmtpPort == 0) SmtpPort = 25;
  SmtpPort = ini.ReadInteger("SMTP", "Port", SmtpPort);
  ReplyToText = ini.ReadString("SMTP", "ReplyTo", ReplyToText);
  DefaultMailDomain = ini.ReadString("SMTP", "DefaultMailDomain", DefaultMailDomain);
  SenderAddress = ini.ReadString("SMTP", "SenderAddress", SenderAddress);
  HistoricalModel = ini.ReadInteger("OSTREL", "historical", HistoricalModel);
  MarginalModel = ini.ReadInteger("OSTREL", "marginal", MarginalModel);
  FutureModel = ini.ReadInteger("OSTREL", "future", FutureModel);
  // These four have no box filled here, and SaveSettings does not write them.
  CostModelProgram = ini.ReadString("OSTREL", "program", CostModelProgram);
  CostModelUser = ini.ReadString("OSTREL", "user", CostModelUser);
  CostModelPassword = ini.ReadString("OSTREL", "password", CostModelPassword);
  CostModelSource = ini.ReadString("OSTREL", "source", CostModelSource);
  Show(ebxHistorical, HistoricalModel);
  Show(ebxMarginal, MarginalModel);
  Show(ebxFuture, FutureModel);
  Show(ebxUserID, SmtpUserID);
  Show(ebxHost, SmtpHost);
  Show(ebxPort, SmtpPort);
  Show(ebxReplyTo, ReplyToText);
}

// Copies the boxes to the fields and the fields to the file. With smtpOnly the folder and model
// boxes are not read, so edits there are neither taken nor written.
void TMainRateForm::SaveSettings(bool smtpOnly) {
  TIniFile ini(FProgramFolder + "/" + kSettingsFileName);
  if (!smtpOnly) {
    FtpRecvDir = Text(ebxReceiveDir);
    FtpSendDir = Text(ebxSendDir);
    ini.WriteString("FTPDirs", "RecvDir", FtpRecvDir);
    ini.WriteString("FTPDirs", "SendDir", FtpSendDir);
    // A box that holds no whole number keeps the model in force: "abc" over 15341 saves 15341.
    HistoricalModel = WholeNumberOr(Text(ebxHistorical), HistoricalModel);
    MarginalModel = WholeNumberOr(Text(ebxMarginal), MarginalModel);
    FutureModel = WholeNumberOr(Text(ebxFuture), FutureModel);
    ini.WriteInteger("OSTREL", "historical", HistoricalModel);
    ini.WriteInteger("OSTREL", "marginal", MarginalModel);
    ini.WriteInteger("OSTREL", "future", FutureModel);
  }
  SmtpUserID = Text(ebxUserID);
  SmtpHost = Text(ebxHost);
  // Unlike the models, a bad port goes to 25, not to its former value.
  SmtpPort = WholeNumberOr(Text(ebxPort), 25);
  ReplyToText = Text(ebxReplyTo);
  ini.WriteString("SMTP", "UserID", SmtpUserID);
  ini.WriteString("SMTP", "Host", SmtpHost);
  ini.WriteInteger("SMTP", "Port", SmtpPort);
  ini.WriteString("SMTP", "ReplyTo", ReplyToText);
  // A settings file that cannot be written is not reported.
  ini.UpdateFile();
}

}  // namespace corvanta
