/*
 * Runs the start of the program as a small state machine, moved on by Execute once per call. After
 * a short pause it preloads the data, then waits for a pending login reply or goes straight on.
 * Both routes meet in StartIntroWhenDue, while a reply that takes too long leads to the main menu
 * without the intro. All times count from m_startTime, set in the constructor.
 */
#include "screens/lobby/LoaderScreen.h"

#include "client/GameClient.h"
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "core/log/LogLine.h"
#include "gui/GUIRepository.h"
#include "gui/GUIVocabulary.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenManager.h"
#include "gui/TextBlock.h"
#include "media/SceneGraph.h"
#include "model/world/MapRepository.h"
#include "rules/PrototypeRepository.h"
#include "rules/UnitFaceRepository.h"
#include "screens/lobby/IntroScreen.h"
#include "screens/lobby/MainMenuScreen.h"
#include "screens/lobby/common/AmbienceManager.h"
#include "sound/SoundRepository.h"

namespace {

constexpr const char* kMessageName = "message";
constexpr const char* kWaitingTextKey = "authorization";
constexpr const char* kNoAnswerKey = "loader_rid_26";

void ShowGameMouse(bool shown)
{
    if (IntrusivePtr<GameMouse> mouse = ScreenManager::Instance()->GetGameMouse())
        mouse->Show(shown);
}

}

LoaderScreen::LoaderScreen()
{
    name = kScreenName;
    m_startTime = CoreNow();
    SetUpScreens();
    Load(kLayoutPath);
    ShowGameMouse(false);
    m_message = GetComponent(kMessageName);
}

LoaderScreen::~LoaderScreen()
{
    m_message = nullptr;
}

void LoaderScreen::SetUpScreens()
{
    ButtonSounds.mouseOver = kMouseOverSound;
    ButtonSounds.mouseOut.clear();
    ButtonSounds.click = kClickSound;
    BakeTextBlocks = true;
}

void LoaderScreen::Execute()
{
    // Switching screens below may drop the last other reference, so this one keeps the loader
    // alive until the call returns.
    IntrusivePtr<LoaderScreen> self(this);
    GUIScreen::Execute();
    // Starting at 10, the first nine calls stop here and the tenth goes on. Later values are
    // negative and always pass.
    if (--m_frameCountdown > 0)
        return;
    int64_t now = CoreNow();
    if (now < m_startTime + kFirstStepMs)
        return;
    switch (m_step) {
    case kStepPreload:
        // The step moves on before the long load, so the preload is started only once.
        m_step = kStepPreloaded;
        PreloadData();
        break;
    case kStepPreloaded:
        // With no login pending, this step repeats until the intro is due.
        if (!IsLoginPending()) {
            StartIntroWhenDue(now);
            break;
        }
        if (m_message)
            m_message->SetCaption(LanguageResources::Instance()->GetText(kWaitingTextKey));
        m_step = kStepWaitingForReply;
        break;
    case kStepWaitingForReply: {
        LoginData& login = GameClient::Instance()->loginData;
        if (login.IsAnswered()) {
            m_step = kStepReplied;
        } else if (now > m_startTime + kReplyWaitMs) {
            m_step = kStepGaveUp;
            // Stored in the login data before the switch, so the text is already there when the
            // main menu opens.
            login.unshownError = LanguageResources::Instance()->GetText(kNoAnswerKey);
            SwitchToMainMenuScreen();
        }
        break;
    }
    case kStepReplied:
        StartIntroWhenDue(now);
        break;
    default:
        break;
    }
}

void LoaderScreen::PreloadData()
{
    LogLine(LogLevelInfo) << "Preload started";
    if (SceneGraph* graph = SceneGraph::Current())
        graph->Update();
    SoundRepository::Instance()->LoadPreloadList(kPreloadListPath);
    LogLine(LogLevelInfo) << "Sound preloaded";
    MapRepository::Instance()->Preload();
    PrototypeRepository::Instance()->LoadAll();
    UnitFaceRepository::Instance()->Preload();
    GUIRepository::Instance()->Load(GUIRepository::kFileName);
    LogLine(LogLevelInfo) << "Preload succeeded.";
}

// A start without credentials is not pending, and neither is a login answered during the preload.
bool LoaderScreen::IsLoginPending() const
{
    const LoginData& login = GameClient::Instance()->loginData;
    return login.HasCredentials() && !login.IsAnswered();
}

void LoaderScreen::StartIntroWhenDue(int64_t now)
{
    // Returns without changing the step, so Execute asks again at the next call until more than
    // 2000 ms have passed.
    if (now <= m_startTime + kIntroAfterMs)
        return;
    // Leaves the calling step, so the music and the intro start only once.
    m_step = kStepIntroStarted;
    ShowGameMouse(true);
    const ConfigData& settings = *Config::Instance()->data;
    SoundRepository* sounds = SoundRepository::Instance();
    // Volumes are set before the music starts, so it begins at the configured loudness.
    sounds->SetVolume(settings.soundVolume, SoundRepository::kSoundGroup);
    sounds->SetVolume(settings.musicVolume, SoundRepository::kMusicGroup);
    AmbienceManager::Instance()->PlayMusic(kMenuMusicPath);
    SwitchToIntroScreen(0);
}
