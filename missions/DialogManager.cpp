/*
 * Runs mission dialogs as a queue of shared records, with the time scale held at zero while one is
 * on screen. The StartDialog overloads check their input and add the record to dialogsStash; if
 * the queue was empty, the Show routine starts too. Show types and waits frame by frame, while
 * Update turns presses into Continue, which sets flags that Show reads on its next step.
 * ExitFromDialog resets the flags, brings back the earlier panel, removes the finished entry and
 * starts Show for the next one.
 */
#include "missions/DialogManager.h"

#include <algorithm>

#include "frontend/MenuPanelManager.h"
#include "frontend/UIGame.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/Serializer.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/ui/UiAssets.h"

namespace Game::DialogSystem {

platform::TypeInfo& DescribeType(platform::TypeTag<Dialog::DialogReplica>) {
    return platform::TypeBuilder<Dialog::DialogReplica>("Game.DialogSystem.Dialog+DialogReplica")
        .Field("Actor", &Dialog::DialogReplica::Actor)
        .Field("Replica", &Dialog::DialogReplica::Replica)
        .Info();
}

platform::TypeInfo& DescribeType(platform::TypeTag<Dialog>) {
    return platform::TypeBuilder<Dialog>("Game.DialogSystem.Dialog")
        .Field("DialogName", &Dialog::DialogName)
        .Field("SaveDialog", &Dialog::SaveDialog)
        .Field("Replics", &Dialog::Replics)
        .Info();
}

platform::Ref<DialogManager> DialogManager::instance;

// The copy gets the scene links, the sprites and the dialog list, whose records are shared with
// the source, not cloned. The queue, the flags and the current dialog stay at their defaults, so a
// copy starts with nothing on screen.
DialogManager::DialogManager(const DialogManager& other)
    : platform::GameBehaviour(other), DialogPanel(other.DialogPanel), MenuManager(other.MenuManager), DialogText(other.DialogText),
      DialogName(other.DialogName), ActorText(other.ActorText), ActorImage(other.ActorImage), Talvia(other.Talvia),
      TeoBrannik(other.TeoBrannik), Corvath(other.Corvath), Dialogs(other.Dialogs) {}

DialogManager* DialogManager::Instance() {
    if (!instance) throw platform::Exception("DialogController is not initialized");
    return instance.get();
}

void DialogManager::Awake() { instance = this; }

void DialogManager::OnDestroy() {
    // Awake lets the newest manager take over the registration, so an older one destroyed later
    // must not clear its successor's entry.
    if (instance.get() == this) instance = nullptr;
    // A scene that ends with a dialog on screen must not stay paused.
    if (!dialogsStash.empty()) platform::Time::set_timeScale(1.0f);
    dialogsStash.clear();
    currentDialog = nullptr;
}

void DialogManager::Update() {
    if (dialogsStash.empty()) return;
    using platform::Input;
    using platform::KeyCode;
    if (Input::GetKeyDown(KeyCode::Space) || Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter) ||
        Input::GetMouseButtonDown(0))
        Continue();
}

bool DialogManager::ContinueHeld() {
    using platform::Input;
    using platform::KeyCode;
    return Input::GetKey(KeyCode::Space) || Input::GetKey(KeyCode::Return) || Input::GetKey(KeyCode::KeypadEnter) ||
           Input::GetMouseButton(0);
}

void DialogManager::StartDialog(const std::string& jsonFileText) {
    std::shared_ptr<Dialog> dialog;
    std::vector<std::string> problems;
    try {
        dialog = platform::json::DeserializeAs<std::shared_ptr<Dialog>>(jsonFileText, &problems);
    } catch (const std::exception& e) {
        problems.emplace_back(e.what());
    }
    // One reported problem is enough to refuse the record, even if an object was built, so a
    // half-read dialog does not reach the queue. The log shows the first problem, or the raw text
    // when there is neither a record nor a problem.
    if (!dialog || !problems.empty()) {
        platform::Debug::LogError("DialogManager: not a dialog record: " + (problems.empty() ? jsonFileText : problems.front()));
        return;
    }
    StartDialog(dialog);
}

void DialogManager::StartDialog(const std::shared_ptr<Dialog>& dialog) {
    if (!dialog) return;
    if (dialogsStash.empty()) {
        dialogsStash.push_back(dialog);
        StartRoutine(Show(dialog));
        return;
    }
    // A dialog already waiting or on screen is not queued twice.
    for (const auto& queued : dialogsStash)
        if (queued->DialogName == dialog->DialogName) return;
    // ExitFromDialog starts Show for this entry when its turn comes. The check above goes by name,
    // so a different record with the same name is dropped too.
    dialogsStash.push_back(dialog);
}

void DialogManager::StartDialog(int dialogIndexInList) {
    if (dialogIndexInList < 0 || dialogIndexInList >= static_cast<int>(Dialogs.size())) return;
    StartDialog(Dialogs[static_cast<size_t>(dialogIndexInList)]);
}

void DialogManager::Continue() {
    if (dialogsStash.empty()) return;
    // The same press means two things: during typing it completes the line, and once the line is
    // fully shown it asks for the next. One press sets one flag, so it cannot do both.
    if (replicaFinished) nextLeprica = true;
    else finishTyping = true;
}

DialogManager::Portrait DialogManager::PortraitOf(const std::string& actor) {
    // The first test matches anywhere in the name, the second needs the whole name: "OLD TALVIA"
    // gets Talvia, while "OLD TEO BRANNIK" falls through to Corvath.
    if (actor.find("TALVIA") != std::string::npos || actor == "--") return Portrait::Talvia;
    if (actor == "TEO BRANNIK") return Portrait::TeoBrannik;
    return Portrait::Corvath;
}

void DialogManager::StartLine() {
    const Dialog::DialogReplica& line = currentDialog->Replics[static_cast<size_t>(indexLeprica)];
    if (ActorText) ActorText->set_text(line.Actor);
    if (platform::Image* image = ActorImage.get()) {
        const Portrait p = PortraitOf(line.Actor);
        image->set_sprite(p == Portrait::Talvia ? Talvia : p == Portrait::TeoBrannik ? TeoBrannik : Corvath);
        image->SetNativeSize();
    }
}

namespace {
// The length of the UTF-8 character starting with this byte, so a letter is never cut in two.
size_t CharLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// The in-game screen holds its own pause under the dialog: the dialog leaves that to it.
bool PausedByTheScreen() {
    Game::UI::UIGame* screen = Game::UI::UIGame::Instance();
    return screen && screen->pausePanel && screen->pausePanel->activeSelf();
}
}  // namespace

// The record is passed by value so that the suspended routine keeps it alive; the reference to the
// line's text below depends on that. The waits count frames, not seconds, so typing goes on while
// the time scale is zero.
platform::Routine DialogManager::Show(std::shared_ptr<Dialog> dialog) {
    platform::Time::set_timeScale(0.0f);
    MenuPanelManager* menu = MenuManager.get();
    panelBeforeDialog = menu ? menu->GetCurrentPanel() : nullptr;
    if (menu && DialogPanel) menu->OpenPanel(DialogPanel.get());
    if (DialogText) DialogText->set_text("");
    if (DialogName) DialogName->set_text(dialog->DialogName);
    currentDialog = dialog;
    // A dialog without lines has nothing to wait for.
    if (dialog->Replics.empty()) {
        ExitFromDialog();
        co_return;
    }
    // The index is a public field and may hold a preset value, so it is brought into range: 7 with
    // three lines becomes 2. The empty case has to be handled first, since the upper bound would
    // then be -1, below the lower one.
    indexLeprica = std::clamp(indexLeprica, 0, static_cast<int>(dialog->Replics.size()) - 1);
    for (;;) {
        StartLine();
        const std::string& text = dialog->Replics[static_cast<size_t>(indexLeprica)].Replica;
        size_t shown = 0;
        replicaFinished = text.empty();
        // Typing: one character now, then one a frame.
        while (!replicaFinished) {
            if (finishTyping) {
                shown = text.size();
                finishTyping = false;
            } else {
                // In valid UTF-8, text[shown] is the first byte of the next character. For "né",
                // three bytes long, shown goes from 0 to 1 and then to 3. The min keeps a cut-off
                // last character from counting past the end.
                shown = std::min(text.size(), shown + CharLength(static_cast<unsigned char>(text[shown])));
            }
            if (DialogText) DialogText->set_text(text.substr(0, shown));
            replicaFinished = shown >= text.size();
            if (!replicaFinished) {
                co_await platform::WaitForEndOfFrame();
                // Someone resumed the game under the dialog: it stays paused while the dialog shows.
                if (platform::Time::timeScale() != 0.0f) platform::Time::set_timeScale(0.0f);
            }
        }
        // An empty line skips the typing loop, so a press made between lines could still be
        // pending here; it must not complete a later line.
        finishTyping = false;
        // Waiting for the player.
        while (!nextLeprica) {
            co_await platform::WaitForEndOfFrame();
            if (platform::Time::timeScale() != 0.0f) platform::Time::set_timeScale(0.0f);
        }
        nextLeprica = false;
        replicaFinished = false;
        if (DialogText) DialogText->set_text("");
        if (indexLeprica + 1 >= static_cast<int>(dialog->Replics.size())) {
            // The press that ends the dialog is the dialog's: the game goes on once it is let go,
            // or a held Space would make the hero jump (or climb a wall beside him) at once.
            while (ContinueHeld()) {
                co_await platform::WaitForEndOfFrame();
                if (platform::Time::timeScale() != 0.0f) platform::Time::set_timeScale(0.0f);
            }
            ExitFromDialog();
            co_return;
        }
        ++indexLeprica;
        co_await platform::WaitForEndOfFrame();
    }
}

void DialogManager::ExitFromDialog() {
    if (MenuPanelManager* menu = MenuManager.get()) menu->OpenPanel(panelBeforeDialog.get());
    indexLeprica = 0;
    replicaFinished = false;
    finishTyping = false;
    nextLeprica = false;
    if (!PausedByTheScreen()) platform::Time::set_timeScale(1.0f);
    // Has to come before the StartRoutine below, or the next dialog's routine would be stopped as
    // well.
    StopAllRoutines();
    std::shared_ptr<Dialog> done = currentDialog;
    currentDialog = nullptr;
    // Before Show has set currentDialog this searches for null, which is never queued, and the
    // front entry is removed instead.
    if (auto it = std::find(dialogsStash.begin(), dialogsStash.end(), done); it != dialogsStash.end()) dialogsStash.erase(it);
    else if (!dialogsStash.empty()) dialogsStash.erase(dialogsStash.begin());
    if (!dialogsStash.empty()) StartRoutine(Show(dialogsStash.front()));
}

void DialogManager::ExportDialog() {
    if (ExportedDialog.empty()) return;
    std::shared_ptr<Dialog> dialog;
    try {
        dialog = platform::json::DeserializeAs<std::shared_ptr<Dialog>>(ExportedDialog);
    } catch (const std::exception& e) {
        platform::Debug::LogError(e.what());
    }
    if (dialog) {
        const bool known = std::any_of(Dialogs.begin(), Dialogs.end(), [&](const auto& d) { return d && d->DialogName == dialog->DialogName; });
        if (known) {
            platform::Debug::Log("Dialog " + dialog->DialogName + " already exists in list.");
        } else {
            Dialogs.push_back(dialog);
            platform::Debug::Log(dialog->DialogName + " added in list.");
        }
    }
    // Cleared whether the text was added, already known or unreadable, so the same text is not
    // tried again on the next call.
    ExportedDialog.clear();
}

void DialogManager::SaveCheckedDialogsAsJson() {
    std::erase_if(Dialogs, [](const std::shared_ptr<Dialog>& d) {
        if (!d || !d->SaveDialog) return false;
        d->SaveDialog = false;
        return true;
    });
}

void DialogManager::SaveDialog(const std::shared_ptr<Dialog>&, const std::string&) {}

}  // namespace Game::DialogSystem
