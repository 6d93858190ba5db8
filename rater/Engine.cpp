// The rating engine's life in the program: loaded and bound at start-up with one session,
// renewed when a bid must not inherit single rating, closed and unloaded at shut-down.
#include "rater/RaterCore.h"
#include "support/Format.h"

namespace corvanta {

namespace {

constexpr const char* kCannotFind = "Cannot find %s in Rating Engine DLL";
constexpr const char* kUnknownError = "Unknown error %d; Loading %s from Rating Engine DLL";
constexpr const char* kErrorCaption = "ERROR";

}  // namespace

EngineModule TRaterCore::LoadRatingEngine(const std::string& path) {
  EngineLoad load = OpenEngineLibrary(path);
  switch (load.status) {
    case EngineLoad::Status::Loaded:
      return std::move(load.module);
    case EngineLoad::Status::NotFound:
      FDialogs->Message(kErrorCaption, Format(kCannotFind, path), Dialogs::Icon::Error);
      break;
    case EngineLoad::Status::Failed:
      FDialogs->Message(kErrorCaption, Format(kUnknownError, load.error, path), Dialogs::Icon::Error);
      break;
  }
  return {};
}

bool TRaterCore::StartEngine() {
  EngineDllPath = FProgramFolder + "/" + kEngineLibraryName;
  EngineDll = LoadRatingEngine(EngineDllPath);
  if (!EngineDll) return false;
  std::string missing;
  if (!BindEngineEntryPoints(EngineDll.get(), EngineEntryPoints, missing)) {
    // A library without one of the entry points is as good as none.
    FDialogs->Message(kErrorCaption, Format(kCannotFind, missing), Dialogs::Icon::Error);
    EngineDll.reset();
    return false;
  }
  DataFolder = Folder("Data");
  OpenEngineSession();
  return true;
}

void TRaterCore::OpenEngineSession() {
  EngineSession = EngineEntryPoints.StartZOVRating();
  FEngineSessionOpen = true;
  FEngineSingleRate = false;
  EngineEntryPoints.SetZOVRateDir(Folder("Data").c_str());
}

void TRaterCore::SetEngineSingleRate() {
  EngineEntryPoints.SetSingleRateOn(EngineSession);
  FEngineSingleRate = true;
}

bool TRaterCore::RenewEngineSession() {
  if (!FEngineSessionOpen || !EngineEntryPoints.Complete()) return false;
  EngineEntryPoints.CloseZOVRating(EngineSession);
  OpenEngineSession();
  EngineEntryPoints.CheckIndexes();
  return true;
}

void TRaterCore::CloseEngineSession() {
  if (FEngineSessionOpen && EngineEntryPoints.CloseZOVRating) EngineEntryPoints.CloseZOVRating(EngineSession);
  FEngineSessionOpen = false;
  FEngineSingleRate = false;
}

void TRaterCore::UnloadEngine() {
  if (EngineDll) {
    EngineEntryPoints = TEngineEntryPoints{};
    EngineDll.reset();
  }
}

}  // namespace corvanta
