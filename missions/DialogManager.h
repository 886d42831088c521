#pragma once
// Missions tell their story through dialogs: a title and lines, each spoken by a named actor whose
// portrait stands beside the text. The manager pauses the game, opens the dialog panel, types a
// line one character per frame, finishes it at once or moves on when the player continues, and
// queues dialogs that arrive while one is shown.
#include <memory>
#include <string>
#include <vector>

#include "frontend/MenuPanelManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/TypeInfo.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

namespace Game::DialogSystem {

// The dialog record of the mission data.
class Dialog {
public:
    struct DialogReplica {
        std::string Actor;
        std::string Replica;
        friend platform::TypeInfo& DescribeType(platform::TypeTag<DialogReplica>);
    };
    std::string DialogName;
    // A mark for the dialog-list tool; no effect in play.
    bool SaveDialog = false;
    std::vector<DialogReplica> Replics;
    friend platform::TypeInfo& DescribeType(platform::TypeTag<Dialog>);
};

class DialogManager : public platform::GameBehaviour {
public:
    // The registered manager; raises "DialogController is not initialized" when none has.
    static DialogManager* Instance();
    static DialogManager* InstanceOrNull() { return instance.get(); }

    platform::Ref<platform::Animator> DialogPanel;
    platform::Ref<MenuPanelManager> MenuManager;
    platform::Ref<platform::Text> DialogText;
    platform::Ref<platform::Text> DialogName;
    platform::Ref<platform::Text> ActorText;
    platform::Ref<platform::Image> ActorImage;
    std::shared_ptr<platform::Sprite> Talvia;
    std::shared_ptr<platform::Sprite> TeoBrannik;
    std::shared_ptr<platform::Sprite> Corvath;

    bool finishTyping = false;
    bool nextLeprica = false;
    bool replicaFinished = false;
    int indexLeprica = 0;
    platform::Ref<platform::Animator> panelBeforeDialog;
    std::shared_ptr<Dialog> currentDialog;
    // The queue; its first entry is the dialog on screen.
    std::vector<std::shared_ptr<Dialog>> dialogsStash;

    // The dialog-list tool (no callers in play).
    std::vector<std::shared_ptr<Dialog>> Dialogs;
    std::string SaveCheckedDialogs;
    std::string ExportedDialog;
    std::string ExportDialogInList;

    DialogManager() = default;
    DialogManager(const DialogManager& other);

    void Awake() override;
    void OnDestroy() override;
    // Space, Enter or a click continue the dialog on screen.
    void Update() override;

    // A dialog record as text; a text that is not one shows nothing.
    void StartDialog(const std::string& jsonFileText);
    void StartDialog(const std::shared_ptr<Dialog>& dialog);
    // Entry n of the tool's list; an index outside it shows nothing.
    void StartDialog(int dialogIndexInList);
    void Continue();
    void ExitFromDialog();
    bool IsShowing() const { return !dialogsStash.empty(); }

    // Which portrait an actor gets: "TALVIA" in the name or "--" is Talvia, "TEO BRANNIK" is Teo
    // Brannik, anyone else Corvath; case counts.
    enum class Portrait { Talvia, TeoBrannik, Corvath };
    static Portrait PortraitOf(const std::string& actor);

    void ExportDialog();
    void SaveCheckedDialogsAsJson();
    void SaveDialog(const std::shared_ptr<Dialog>& dialog, const std::string& dialogName);

private:
    platform::Routine Show(std::shared_ptr<Dialog> dialog);
    // One of the continue keys or the click is held down.
    static bool ContinueHeld();
    void StartLine();
    static platform::Ref<DialogManager> instance;
};

}  // namespace Game::DialogSystem
