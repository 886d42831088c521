/*
 * Drives a text input field with simulated clicks, keys and typed text, then checks what it
 * stores, shows and reports. The fixture builds a field with a text child and a placeholder child
 * and gathers its callbacks in vectors, which the tests compare with the stored text. Its helpers
 * raise an event and run a frame, so a test reads the result only after that frame.
 */
#include <gtest/gtest.h>

#include "platform/ui/InputField.h"
#include "tests/platform/ui/UiTestSupport.h"

using namespace platform;

namespace {

class InputFieldTest : public ui_test::UiTest {
protected:
    InputField* field = nullptr;
    Text* shown = nullptr;
    Text* hint = nullptr;
    std::vector<std::string> ended, submitted, changed;

    void SetUp() override {
        UiTest::SetUp();
        Canvas* canvas = MakeCanvas();
        auto* box = MakeGraphic("field", canvas->transform(), {0, 100}, {200, 30});
        field = box->gameObject()->AddComponent<InputField>();
        shown = MakeGraphic<Text>("text", box->transform(), {0, 0}, {190, 30});
        hint = MakeGraphic<Text>("placeholder", box->transform(), {0, 0}, {190, 30});
        field->textComponent = shown;
        field->placeholder = hint;
        field->onEndEdit.Add([this](std::string s) { ended.push_back(s); });
        field->onSubmit.Add([this](std::string s) { submitted.push_back(s); });
        field->onValueChanged.Add([this](std::string s) { changed.push_back(s); });
        // This target spans y -150 to -50 and the field spans 85 to 115, so a click here cannot
        // land on the field.
        MakeGraphic("elsewhere", canvas->transform(), {0, -100}, {100, 100});
    }
    // Press and release get a frame each, so they reach the field as two separate steps.
    void ClickAt(Vector2 p) {
        InputEvents::MouseMove(p);
        InputEvents::MouseButtonDown(0);
        Frame();
        InputEvents::MouseButtonUp(0);
        Frame();
    }
    void Typed(const std::string& s) {
        InputEvents::Text(s);
        Frame();
    }
};

TEST_F(InputFieldTest, AClickFocusesItAndTypingEditsTheText) {
    // Nothing has focus yet, so this text must not reach the field.
    Typed("ignored");
    EXPECT_EQ(field->text(), "");
    ClickAt(At({0, 100}));
    EXPECT_TRUE(field->isFocused());
    Typed("give 500");
    EXPECT_EQ(field->text(), "give 500");
    EXPECT_FALSE(hint->enabled());
    InputEvents::KeyDown(KeyCode::Backspace);
    Frame();
    InputEvents::KeyUp(KeyCode::Backspace);
    EXPECT_EQ(field->text(), "give 50");
    // Only the first seven characters are compared, since a caret may follow them while the field
    // has focus.
    EXPECT_EQ(shown->text().substr(0, 7), "give 50");
    InputEvents::KeyDown(KeyCode::Return);
    Frame();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(submitted, (std::vector<std::string>{"give 50"}));
    EXPECT_EQ(ended, (std::vector<std::string>{"give 50"}));
    EXPECT_EQ(shown->text(), "give 50");  // no caret once left
}

TEST_F(InputFieldTest, PressingElsewhereEndsTheEdit) {
    ClickAt(At({0, 100}));
    Typed("abc");
    ClickAt(At({0, -100}));
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"abc"}));
    EXPECT_TRUE(submitted.empty());
    Typed("more");
    EXPECT_EQ(field->text(), "abc");
}

TEST_F(InputFieldTest, ContentTypesAndTheLimitFilterWhatIsKept) {
    struct Case {
        InputField::ContentType type;
        int limit;
        const char* typed;
        const char* kept;
    };
    // A limit of 0 means none. A minus is kept only at the front and a second decimal point is
    // dropped. The last case keeps four characters in five bytes, because the limit counts
    // characters.
    const Case cases[] = {
        {InputField::ContentType::IntegerNumber, 0, "-12a3-4", "-1234"},
        {InputField::ContentType::DecimalNumber, 0, "3.1.4x", "3.14"},
        {InputField::ContentType::Alphanumeric, 0, "ab c!9", "abc9"},
        {InputField::ContentType::Standard, 4, "h\xC3\xA9llo", "h\xC3\xA9ll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        field->contentType = c.type;
        field->characterLimit = c.limit;
        field->SetTextWithoutNotify("");
        field->set_text(c.typed);
        EXPECT_EQ(field->text(), c.kept);
    }
    field->contentType = InputField::ContentType::Password;
    field->characterLimit = 0;
    // The literal is split because a hex escape swallows the hex digits after it, and the c of
    // "cret" is one.
    field->set_text("s\xC3\xA9" "cret");
    EXPECT_EQ(shown->text(), "******");  // six characters, seven bytes
}

}  // namespace
