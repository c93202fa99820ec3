#include "BuildStamp.h"
#include "battle/control/BattleController.h"
#include "client/AutorizationClient.h"
#include "client/GameClient.h"
#include "client/MachineId.h"
#include "client/config/UserConfig.h"
#include "core/app/Application.h"
#include "core/app/AuthServerAddress.h"
#include "core/app/CommandLine.h"
#include "core/app/Config.h"
#include "core/app/LoaderSelfUpdate.h"
#include "core/app/LoaderStart.h"
#include "core/app/ResourcePath.h"
#include "core/app/ComeForwardTask.h"
#include "core/app/StorageFolder.h"
#include "core/log/GlobalLog.h"
#include "core/log/LogLine.h"
#include "core/log/OutsideText.h"
#include "core/util/FileTime.h"
#include "core/util/TextCase.h"
#include "core/util/file/BaseFile.h"
#include "core/util/file/dir/Directory.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/ScreenManager.h"
#include "gui/TextMarkup.h"
#include "handlers/InstallHandlers.h"
#include "media/SceneGraph.h"
#include "platform/DisplayLoss.h"
#include "platform/FileOperations.h"
#include "platform/Folders.h"
#include "platform/InstanceLock.h"
#include "platform/Process.h"
#include "rules/GameRules.h"
#include "screens/lobby/LoaderScreen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kTitleStart = "Tarvex (build ";
constexpr const char* kLoaderSwitch = "-a";
constexpr const char* kPackageFolder = "data/package";
constexpr const char* kPackageEnding = ".paq";
constexpr int32_t kMaxFpsLimit = 100;
constexpr int kSecretArgument = 3;
constexpr int kPortArgument = 5;
constexpr const char* kShortHelpSwitch = "-h";
constexpr const char* kHelpSwitch = "--help";
constexpr const char* kVersionSwitch = "--version";
constexpr const char* kUsage = "Usage: tarvex -a <login> <password> [<server host> <port>]\n"
                               "       tarvex -h | --help | --version\n"
                               "The password may also be given as its MD5 digest (32 hexadecimal digits).\n"
                               "Without -a the program starts the configured loader instead.\n";
// As a command-line tool's misuse ends.
constexpr int kUsageExitCode = 2;

bool CoreExitHook()
{
    GameClient* client = GameClient::Instance();
    client->Disconnect();
    LogLine(LogLevelInfo) << "Incoming data size: " << client->bytesReceived;
    LogLine(LogLevelInfo) << "Outcoming data size: " << client->bytesSent;
    return true;
}

// No shutdown may wait on a lost display: what must outlive the run is written now, and the process ends.
void SaveOnDisplayLoss()
{
    if (Singleton<Application>::IsDestroyed() || Singleton<GlobalLog>::IsDestroyed())
        return;
    LogLine(LogLevelFatal) << "The connection to the display is lost: the program ends";
    if (Singleton<Config>::Exists())
        Config::Instance()->Save();
    if (Singleton<UserConfig>::Exists() && !UserConfig::Instance()->GetFileName().empty())
        UserConfig::Instance()->Save();
}

void OpenLogs()
{
    std::string storage = Application::Instance()->GetStoragePath();
    platform::RemoveFile(MakeResourcePath(storage + kOldLogFileName));
    platform::ReplaceFile(MakeResourcePath(storage + kLogFileName), MakeResourcePath(storage + kOldLogFileName));
    IntrusivePtr<Log> log = GlobalLog::Instance()->GetLog();
    log->AddTarget(MakeCounted<LogTargetFile>(storage + kLogFileName, true));
    log->AddTarget(MakeCounted<LogTargetDebug>());
    LogLine(LogLevelInfo) << "Storage path is: " << storage;
}

// The loader is a program of its own, found at the configured absolute path.
int32_t StartLoader()
{
    StartConfiguredLoader("Launching " + OutsideText(Config::Instance()->data->loaderPath) + ". Return code: ");
    return 0;
}

void AttachPackages()
{
    std::vector<std::string> packages;
    if (platform::GetPathType(kPackageFolder) == platform::PathType::Folder)
        CollectFiles(kPackageFolder, kPackageEnding, packages, true);
    HGE* engine = SceneGraph::Instance()->GetEngine();
    int loaded = 0;
    for (const std::string& package : packages) {
        if (engine->Resource_AttachPack(package))
            ++loaded;
        else
            LogLine(LogLevelError) << "Cannot attach resource package: " << engine->System_GetErrorMessage();
    }
    LogLine(LogLevelInfo) << "Packages loaded: " << loaded;
}

bool FindAuthServer()
{
    std::string host = GetCommandLineArg(4);
    // The start refused any other port text; none, or 0, asks the address server.
    uint16_t port = 0;
    ParsePortArgument(GetCommandLineArg(kPortArgument), port);
    if ((host.empty() || port == 0) && !DetectAuthServerAddress(AddressFileUrl(Config::Instance()->data->addressFileHost), host, port))
        return false;
    AutorizationClient* client = AutorizationClient::Instance();
    client->host = host;
    client->port = port;
    LogLine(LogLevelInfo) << " * Auth. server: " << OutsideText(host) << ":" << port;
    return true;
}

void StartLogin()
{
    LoginData& data = GameClient::Instance()->loginData;
    SetLoginCredentials(data, GetCommandLineArg(2), GetCommandLineArg(3));
    if (data.HasCredentials())
        AutorizationClient::Instance()->Login(data.login, data.passwordDigest);
}

// The exit code when the first argument is a switch other than the loader's: the usage or the version is
// printed, or the usage for an unknown switch, and nothing starts.
std::optional<int> AnswerSwitch(int argc, char** argv)
{
    if (argc < 2 || argv[1][0] != '-')
        return std::nullopt;
    const std::string first = argv[1];
    if (ToLower(first) == kLoaderSwitch)
        return std::nullopt;
    if (first == kShortHelpSwitch || first == kHelpSwitch) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (first == kVersionSwitch) {
        std::printf("%s%s)\n", kTitleStart, kBuildStamp);
        return 0;
    }
    std::fprintf(stderr, "Unknown switch %s\n%s", OutsideText(first).c_str(), kUsage);
    return kUsageExitCode;
}

// The exit code when the loader's command line gives a port that is no whole number from 0 to 65535: the usage is
// printed and nothing starts.
std::optional<int> RefuseBadPort(int argc, char** argv)
{
    uint16_t port = 0;
    if (argc <= kPortArgument || ToLower(argv[1]) != kLoaderSwitch || ParsePortArgument(argv[kPortArgument], port))
        return std::nullopt;
    const std::string given = OutsideText(argv[kPortArgument]);
    std::fprintf(stderr, "Port \"%s\" is not a whole number from 0 to 65535\n%s", given.c_str(), kUsage);
    return kUsageExitCode;
}

}

// The program's entry: from the loader's command line to the main loop and back to an exit code.
int WinMain()
{
    BaseFile::ShortStringLengths = true;
    Application* application = Application::Instance();
    application->SetTitle(std::string(kTitleStart) + kBuildStamp + ")");

    if (platform::InstanceLock::IsHeld(kLauncherBlockName))
        return -1;
    auto instance = std::make_shared<platform::InstanceLock>();
    if (instance->Acquire(kInstanceBlockName) == platform::InstanceLock::State::HeldElsewhere) {
        platform::InstanceLock::AskHolderToComeForward(kInstanceBlockName);
        return -1;
    }

    application->SetStoragePath(ChooseStorageFolder(kStorageSubfolder));
    OpenLogs();

    SelfUpdateResult update = LoaderSelfUpdate();
    if (update == SelfUpdateResult::Failed)
        return 0;

    GameClient::Instance()->machineId = MachineId();

    if (GetCommandLineArgCount() < 2 || ToLower(GetCommandLineArg(1)) != kLoaderSwitch
        || update == SelfUpdateResult::LoaderReplaced)
        return StartLoader();

    ConfigData& settings = *Config::Instance()->data;
    if (settings.maxFps <= 0 || settings.maxFps > kMaxFpsLimit)
        settings.maxFps = kMaxFpsLimit;

    platform::SetDisplayLostCallback(&SaveOnDisplayLoss);
    SceneGraph* sceneGraph = SceneGraph::Instance();
    if (!sceneGraph->IsInitialised())
        return -1;
    ScreenManager::InstallSceneGraphHooks(*sceneGraph);

    AttachPackages();
    SetStartupPopupLayouts();

    LanguageResources* language = LanguageResources::Instance();
    LogLine(LogLevelInfo) << "Current language is: " << LanguageName(language->GetCurrent());
    // Without any language file the program has been shut down: nothing may start after that.
    if (language->GetAvailable().empty())
        return application->GetExitCode();
    application->SetExitHook(&CoreExitHook);
    // Keeps the hook just set to give it back after each battle.
    BattleController::Instance();
    InstallHandlers();
    void* window = sceneGraph->GetEngine()->System_GetState(HGE_HWND);
    if (instance->Listen())
        application->GetTaskManager()->AddTask(MakeCounted<ComeForwardTask>(instance, window), 0);

    if (!FindAuthServer())
        return -1;
    StartLogin();

    LogLine(LogLevelInfo) << "* Game parameters version: " << GameRules::Instance()->version;
    sceneGraph->SetHoldClockOnFocusLoss(false);
    std::srand(static_cast<uint32_t>(GetFileTimeNow(true)));
    ScreenManager::Instance()->Push(MakeCounted<LoaderScreen>(), 0, true);

    sceneGraph->Run();
    instance->Release();
    return application->GetExitCode();
}

int main(int argc, char** argv)
{
    if (std::optional<int> code = AnswerSwitch(argc, argv))
        return *code;
    if (std::optional<int> code = RefuseBadPort(argc, argv))
        return *code;
    // Other users of the machine can read a process's command line: the password is kept in memory only.
    platform::SetCommandLineOverride(platform::GetCommandLineArguments());
    if (argc > kSecretArgument)
        std::memset(argv[kSecretArgument], 0, std::strlen(argv[kSecretArgument]));
    return WinMain();
}
