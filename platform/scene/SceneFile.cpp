/*
 * Reads game objects from JSON text and writes them back, for scene files, template files and the
 * tag and layer list. Reading runs in passes: objects and bare components are made first, then
 * component members are filled in, and activation comes last, so a link may name an object that
 * stands later in the text. Writing emits the tree twice, first to learn which objects are linked
 * and then with ids on those. Both directions install themselves as the thread's current link
 * context, through which the JSON code for object members turns pointers into links and links into
 * pointers. Problems are collected with the path of the place they concern, and work goes on with
 * whatever is still usable.
 */
#include "platform/scene/SceneFile.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include "platform/core/Application.h"
#include "platform/core/JsonParser.h"
#include "platform/core/JsonWriter.h"
#include "platform/core/Log.h"
#include "platform/core/Serializer.h"
#include "platform/render/RenderAssets.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneLinks.h"

namespace platform {

// ---- The link context of the file being read or written. ----

namespace {
// Null unless a Scope is alive on this thread. The link functions below use that to tell scene and
// template files from plain typed text.
thread_local SceneLinkContext* g_linkContext = nullptr;
}

SceneLinkContext* SceneLinkContext::Current() { return g_linkContext; }
// Scopes nest: resolving a template link can start a second Loader in the middle of the first
// one's member pass. Putting the previous context back lets the outer file go on resolving against
// its own ids.
SceneLinkContext::Scope::Scope(SceneLinkContext* context) : previous_(g_linkContext) { g_linkContext = context; }
SceneLinkContext::Scope::~Scope() { g_linkContext = previous_; }

namespace json::detail {

// Returns true on each path, so an unresolvable link becomes a null value plus a message in the
// writer, and the caller does not take it for a refusal to write the member.
bool WriteObjectLink(Writer& w, const Object* target, Value& out) {
    out = Value();
    if (!target) return true;
    SceneLinkContext* c = SceneLinkContext::Current();
    if (!c) return true;  // plain typed text holds no scene links
    std::string problem;
    out = c->Name(w.doc(), target, problem);
    if (!problem.empty()) w.Error(problem);
    return true;
}

// A null in the text is a valid empty link and succeeds. On failure out stays null and the reader
// holds a message, with a general one used when the context gave no reason.
bool ReadObjectLink(Reader& r, const Value& in, Object*& out) {
    out = nullptr;
    if (in.IsNull()) return true;
    SceneLinkContext* c = SceneLinkContext::Current();
    if (!c) {
        r.Error("A link to a scene object can only be read from a scene or template file");
        return false;
    }
    std::string problem;
    out = c->Resolve(in, problem);
    if (!out) {
        r.Error(problem.empty() ? "Broken link " + Excerpt(in) : problem);
        return false;
    }
    return true;
}

}  // namespace json::detail

// Gives "file: path: message", or "file: message" when the problem concerns the file as a whole
// and the path is empty.
std::string SceneProblem::Text() const {
    std::string t = file;
    if (!path.empty()) t += ": " + path;
    return t + ": " + message;
}

namespace {

using json::Document;
using json::Value;

// Cut-off text: keeps everything up to the last complete container and closes what is still open.
bool MendTruncated(std::string_view text, std::string& mended) {
    // Used as a stack: openers are pushed, closers pop. Its content at the cut tells which closers
    // are needed, innermost first.
    std::string open;  // the open brackets
    bool inString = false, escaped = false;
    // Length of the text up to and including the last closed bracket. safeOpen is the stack at
    // that same point, not at the end of the text. For {"objects":[{"name":"A"},{"na the kept part
    // ends after the first inner }, safeOpen is {[ and the result is {"objects":[{"name":"A"}]}.
    size_t safeAt = 0;
    std::string safeOpen;
    for (size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        // Brackets inside strings are content and must not touch the stack. An escaped quote does
        // not end the string, hence the one-character escape flag.
        if (inString) {
            if (escaped) escaped = false;
            else if (ch == '\\') escaped = true;
            else if (ch == '"') inString = false;
            continue;
        }
        if (ch == '"') inString = true;
        else if (ch == '{' || ch == '[') open.push_back(ch);
        else if (ch == '}' || ch == ']') {
            // A closer with nothing open cannot come from cutting the end off, so this text is not
            // mended.
            if (open.empty()) return false;
            open.pop_back();
            safeAt = i + 1;
            safeOpen = open;
        }
    }
    if (open.empty() && !inString) return false;  // not cut off: malformed some other way
    // No container was closed before the cut, so there is no complete part to keep.
    if (safeAt == 0) return false;
    mended.assign(text.substr(0, safeAt));
    for (auto it = safeOpen.rbegin(); it != safeOpen.rend(); ++it) mended.push_back(*it == '{' ? '}' : ']');
    return true;
}

// Reading: objects first, then members, so that links can name anything in the file.
class Loader final : public SceneLinkContext {
public:
    Loader(std::string file, bool asTemplates) : file_(std::move(file)), asTemplates_(asTemplates) {
        // ReadComponent depends on this reader's count of refused numbers to decide whether a
        // member must be put back.
        reader_.SetFiniteOnly(true);
    }

    // Good for one call per Loader, since the result is moved out at the end. The document must
    // live through the member pass, because the pending entries point at records inside it.
    SceneLoad Run(std::string_view text) {
        Document doc;
        try {
            doc = json::Parse(text);
        } catch (const std::exception& e) {
            std::string mended;
            if (!MendTruncated(text, mended)) {
                Problem("", std::string("unreadable text: ") + e.what());
                return Finished();
            }
            // The file counts as damaged from here on, even if the mended text loads without
            // further trouble. Damaged copies the last problem, so it has to follow this call
            // directly.
            Problem("", "text cut off; what came before the last complete part is loaded");
            Damaged();
            try {
                doc = json::Parse(mended);
            } catch (const std::exception& e2) {
                Problem("", std::string("unreadable text: ") + e2.what());
                return Finished();
            }
        }
        const Value& root = doc.Root();
        if (!root.IsObject()) {
            Problem("", "expected an object holding \"objects\" but got " + json::Excerpt(root));
            return Finished();
        }
        // An unknown section is reported but does not stop the load.
        for (const json::Member& m : root.Members()) {
            if (m.Key() != "objects" && m.Key() != "renderSettings") Problem(std::string(m.Key()), "unknown section");
        }
        const Value* objects = root.Find("objects");
        if (!objects || !objects->IsArray()) {
            Problem("objects", "expected an array of objects");
            return Finished();
        }
        auto items = objects->Items();
        for (size_t i = 0; i < items.size(); ++i) {
            // Set per root so that nesting that is too deep is reported once for each root, not
            // once for each branch.
            rootPath_ = "objects[" + std::to_string(i) + "]";
            tooDeepReported_ = false;
            // A record that is not an object yields null and is skipped, so positions in roots can
            // differ from positions in the file's array.
            GameObject* go = Create(items[i], nullptr, rootPath_);
            if (go) result_.roots.push_back(go);
        }
        // Comes after the roots exist and before any member is read. Later, a link back to this
        // template would look it up before it was registered.
        if (asTemplates_ && onRootsMade) onRootsMade(result_.roots);
        // Installed only now because creating objects reads plain values, while component members
        // may hold links. By this point ids_ covers the whole file.
        SceneLinkContext::Scope scope(this);
        for (Pending& p : pending_) ReadComponent(p);
        if (const Value* rs = root.Find("renderSettings")) ReadRenderSettings(*rs);
        // Switched last: inactive objects off, then the roots on, each waking its tree in order with
        // every member read (in a scene being built they wake after the builder instead).
        std::set<GameObject*> off(inactive_.begin(), inactive_.end());
        // Must come before the roots are switched on. An inactive child would otherwise wake
        // together with its tree and be switched off afterwards.
        for (GameObject* go : inactive_) go->SetActive(false);
        // Create put these roots to sleep, so they need switching on here. A root marked "active":
        // false is in off and stays asleep. Templates were not put to sleep this way and are not
        // switched on.
        if (!asTemplates_)
            for (GameObject* go : result_.roots)
                if (!off.count(go)) go->SetActive(true);
        return Finished();
    }

    // Must be set before Run to have an effect, and is called for templates alone. The list it
    // gets may be empty.
    std::function<void(const std::vector<GameObject*>&)> onRootsMade;

    // Returns null with a reason in problem when the link cannot be followed. An id may stand for
    // a game object or a component, as NoteId records both in one table.
    Object* Resolve(const Value& link, std::string& problem) override {
        if (!link.IsObject()) {
            problem = "Expected a link ({\"object\": id} or {\"template\": name}) but got " + json::Excerpt(link);
            return nullptr;
        }
        if (const Value* id = link.Find("object")) {
            if (!id->IsInt()) {
                problem = "A link's \"object\" must be a number but is " + json::Excerpt(*id);
                return nullptr;
            }
            auto it = ids_.find(id->AsInt());
            if (it == ids_.end()) {
                problem = "Broken link: nothing in the file has \"$id\" " + std::to_string(id->AsInt());
                return nullptr;
            }
            return it->second;
        }
        if (const Value* name = link.Find("template")) {
            if (!name->IsString()) {
                problem = "A link's \"template\" must be a name but is " + json::Excerpt(*name);
                return nullptr;
            }
            // Not passed on: FindTemplate logs what it finds while reading the template's text,
            // and the link itself is reported once as broken.
            std::vector<SceneProblem> inner;
            // May read another file right here, with a Loader of its own, so ids of the two files
            // do not mix.
            GameObject* t = SceneFile::FindTemplate(std::string(name->AsString()), &inner);
            if (!t) problem = "Broken link: no template \"" + std::string(name->AsString()) + "\"";
            return t;
        }
        problem = "Expected a link ({\"object\": id} or {\"template\": name}) but got " + json::Excerpt(link);
        return nullptr;
    }
    Value Name(Document&, const Object*, std::string& problem) override {
        problem = "links are not written while reading";
        return Value();
    }

private:
    // A component that exists but has not had its members read. The record points into the
    // document held by Run.
    struct Pending {
        Component* component;
        const TypeInfo* type;
        const Value* record;
        std::string path;
    };

    void Problem(std::string path, std::string message) {
        result_.problems.push_back(SceneProblem{file_, std::move(path), std::move(message)});
    }
    // The problem just reported made the file as a whole unusable.
    void Damaged() {
        // The first damage is kept. Needs at least one problem in the list, because it reads the
        // last one.
        if (result_.damage.empty()) result_.damage = result_.problems.back().Text();
    }
    // A load without roots counts as damaged, with the first problem as the reason. If at least
    // one root was made, problems in single members stay in the list and do not mark the file as
    // damaged.
    SceneLoad Finished() {
        if (result_.damage.empty() && result_.roots.empty())
            result_.damage = result_.problems.empty() ? SceneProblem{file_, "", "the file holds no objects"}.Text()
                                                      : result_.problems.front().Text();
        return std::move(result_);
    }

    // An object without "$id" is fine; it just cannot be linked to. When an id is used twice the
    // first holder keeps it, so links lead to that one.
    void NoteId(const Value& record, Object* o, const std::string& path) {
        const Value* id = record.Find("$id");
        if (!id) return;
        if (!id->IsInt()) {
            Problem(path + ".$id", "expected a number but got " + json::Excerpt(*id));
            return;
        }
        if (!ids_.emplace(id->AsInt(), o).second) Problem(path + ".$id", "the id " + std::to_string(id->AsInt()) + " is used twice");
    }

    // Returns true only if the codec succeeded and left no message; callers then apply the value
    // and otherwise leave the object as it is. The reader is shared, so its messages are cleared
    // before and after to keep them with the right path.
    template <class T>
    bool ReadValue(const Value& in, T& out, const std::string& path) {
        reader_.Messages().clear();
        bool ok = json::Codec<T>::Read(reader_, in, out);
        for (auto& m : reader_.Messages()) Problem(path, m);
        bool clean = reader_.Messages().empty();
        reader_.Messages().clear();
        return ok && clean;
    }

    // Builds one object and, by recursion, its children. Returns null only when the record is not
    // an object; other faults are reported and the object is kept with what could be read.
    // Component members are left for the pass after all objects exist.
    GameObject* Create(const Value& record, Transform* parent, const std::string& at) {
        if (!record.IsObject()) {
            Problem(at, "expected an object but got " + json::Excerpt(record));
            return nullptr;
        }
        std::string name = "New Game Object";
        if (const Value* n = record.Find("name")) {
            if (n->IsString()) name = std::string(n->AsString());
            else Problem(at + ".name", "expected a string but got " + json::Excerpt(*n));
        }
        std::string path = at + "(" + name + ")";
        GameObject* go = asTemplates_ ? GameObject::CreateTemplate(name) : GameObject::Create(name);
        // Outside a scene being built a new object wakes at once; a root held asleep until its
        // members are read wakes with them (see Run).
        if (!parent && !asTemplates_) go->SetActive(false);
        // Done before position, rotation and scale are set below, so the values in the file end up
        // as the local ones under this parent.
        if (parent) go->transform()->SetParent(parent, false);
        NoteId(record, go, path);
        // A key handled below must be listed here too, or it is reported as unknown even though it
        // is read.
        static const std::set<std::string_view> kKeys = {"name",     "$id",      "tag",   "layer",      "active", "static",
                                                        "position", "rotation", "scale", "components", "children"};
        for (const json::Member& m : record.Members())
            if (!kKeys.count(m.Key())) Problem(path + "." + std::string(m.Key()), "unknown key of an object");
        // Tags and layers are given by name and must be known before the load, for instance
        // through LoadTagsAndLayers. An unknown name is reported and the object keeps the value it
        // was made with.
        if (const Value* v = record.Find("tag")) {
            std::string tag;
            if (ReadValue(*v, tag, path + ".tag")) {
                if (Tags::Exists(tag)) go->set_tag(tag);
                else Problem(path + ".tag", "unknown tag \"" + tag + "\"");
            }
        }
        if (const Value* v = record.Find("layer")) {
            std::string layer;
            if (ReadValue(*v, layer, path + ".layer")) {
                int n = LayerNames::NameToLayer(layer);
                if (n >= 0) go->set_layer(n);
                else Problem(path + ".layer", "unknown layer \"" + layer + "\"");
            }
        }
        // Only noted here. Run switches these objects off once the members have been read.
        if (const Value* v = record.Find("active")) {
            bool active = true;
            if (ReadValue(*v, active, path + ".active") && !active) inactive_.push_back(go);
        }
        if (const Value* v = record.Find("static")) {
            bool on = false;
            if (ReadValue(*v, on, path + ".static")) go->isStatic = on;
        }
        Transform* t = go->transform();
        if (const Value* v = record.Find("position")) {
            Vector3 p;
            if (ReadValue(*v, p, path + ".position")) t->set_localPosition(p);
        }
        if (const Value* v = record.Find("rotation")) {
            Quaternion q;
            if (ReadValue(*v, q, path + ".rotation")) t->set_localRotation(q);
        }
        if (const Value* v = record.Find("scale")) {
            Vector3 s = Vector3::one();
            if (ReadValue(*v, s, path + ".scale")) t->set_localScale(s);
        }
        if (const Value* list = record.Find("components")) {
            if (!list->IsArray()) {
                Problem(path + ".components", "expected an array but got " + json::Excerpt(*list));
            } else {
                auto items = list->Items();
                for (size_t i = 0; i < items.size(); ++i) AddComponent(go, items[i], path + ".components[" + std::to_string(i) + "]");
            }
        }
        if (const Value* list = record.Find("children")) {
            if (!list->IsArray()) {
                Problem(path + ".children", "expected an array but got " + json::Excerpt(*list));
            } else if (list->Size() > 0 && depth_ + 1 >= SceneFile::kMaxObjectDepth) {
                // Also bounds the recursion of Create. The root is at depth 0, so with a limit of
                // 3 a root, its child and its grandchild are made, and at the grandchild 2 + 1
                // reaches the limit and its children are left out.
                if (!tooDeepReported_)
                    Problem(rootPath_, "objects nested deeper than " + std::to_string(SceneFile::kMaxObjectDepth) +
                                           " levels; the children of \"" + name + "\" at that depth are left out");
                tooDeepReported_ = true;
            } else {
                auto items = list->Items();
                // The transform read now: a rect transform among the components took the first one's place.
                ++depth_;
                // The returned pointer is not needed, as the child is already attached. A bad
                // child record is reported and its siblings are still made.
                for (size_t i = 0; i < items.size(); ++i)
                    Create(items[i], go->transform(), path + ".children[" + std::to_string(i) + "]");
                --depth_;
            }
        }
        return go;
    }

    // Makes the component and queues its members without reading them, since they may link to
    // objects that come later in the file. A component that cannot be made is left out and the
    // rest of the object stays.
    void AddComponent(GameObject* go, const Value& record, const std::string& at) {
        if (!record.IsObject()) {
            Problem(at, "expected an object but got " + json::Excerpt(record));
            return;
        }
        const Value* typeName = record.Find("$type");
        if (!typeName || !typeName->IsString()) {
            Problem(at, "a component needs \"$type\" naming its type");
            return;
        }
        std::string path = at + "(" + std::string(typeName->AsString()) + ")";
        const TypeInfo* type = TypeRegistry::FindByName(typeName->AsString());
        if (!type) {
            Problem(path, "unknown type \"" + std::string(typeName->AsString()) + "\"; component left out");
            return;
        }
        Component* c = go->AddComponent(*type);
        if (!c) {
            Problem(path, "\"" + type->FullName() + "\" cannot be made as a component; left out");
            return;
        }
        NoteId(record, c, path);
        pending_.push_back(Pending{c, type, &record, path});
    }

    void ReadComponent(const Pending& p) {
        // Members are reached through the part of the instance of the type that declares them.
        void* whole = dynamic_cast<void*>(p.component);
        for (const json::Member& m : p.record->Members()) {
            std::string_view key = m.Key();
            if (key == "$type" || key == "$id") continue;
            std::string path = p.path + "." + std::string(key);
            void* part = whole;
            const MemberInfo* member = nullptr;
            // Walks from the component's own type towards its bases, so a derived member hides a
            // base member of the same name. The address is moved to the base only when the current
            // type lacks the member; part therefore ends up at the type that declares it, which is
            // what the member functions expect.
            for (const TypeInfo* t = p.type; t && !member; t = t->Base()) {
                for (const MemberInfo& mi : t->Members())
                    if (mi.name == key) {
                        member = &mi;
                        break;
                    }
                if (!member && t->upcastToBase) part = t->upcastToBase(part);
            }
            // A member that is described but has no read function is treated like an unknown one.
            if (!member || !member->read) {
                Problem(path, "unknown member \"" + std::string(key) + "\" of " + p.type->FullName());
                continue;
            }
            // A number that is not finite or leaves the member's declared range is reported and
            // the member keeps its value (a vector keeps all of it, not the parts read first).
            if (member->HasRange() && m.value.IsNumber() && std::isfinite(m.value.AsDouble()) &&
                !(m.value.AsDouble() >= member->rangeMin && m.value.AsDouble() <= member->rangeMax)) {
                // With a range of 0 to 1, a value of 1.5 is reported here and not stored. Numbers
                // that are not finite skip this check and are left to the reader, and so are
                // values that are not plain numbers.
                Problem(path, "out of its range " + json::FormatDouble(member->rangeMin) + " to " +
                                  json::FormatDouble(member->rangeMax) + "; left as it was");
                continue;
            }
            reader_.Messages().clear();
            // Putting the old value back needs both accessors. Without them the member keeps
            // whatever the read left in it.
            const bool checked = member->get && member->set;
            Box before = checked ? member->get(part) : Box();
            // The count is compared, not the messages, because other complaints, such as a broken
            // link, do not undo the read.
            const int refusedBefore = reader_.notFiniteCount();
            member->read(reader_, m.value, part);
            for (auto& msg : reader_.Messages()) Problem(path, msg);
            reader_.Messages().clear();
            if (checked && reader_.notFiniteCount() != refusedBefore) member->set(part, before);
        }
    }

    // Begins with the settings now in force and applies the outcome even if part of the section
    // was reported.
    void ReadRenderSettings(const Value& v) {
        RenderSettingsFile f = RenderSettingsFile::Current();
        ReadValue(v, f, "renderSettings");
        f.Apply();
    }

    std::string file_;
    bool asTemplates_;
    SceneLoad result_;
    // Shared by all reads of this file, so messages have to be cleared around each use.
    json::Reader reader_;
    std::unordered_map<int64_t, Object*> ids_;
    std::vector<Pending> pending_;
    // Objects marked "active": false, in the order they were made.
    std::vector<GameObject*> inactive_;
    // Nesting of the object being made below its root, and that root's path.
    int depth_ = 0;
    std::string rootPath_;
    bool tooDeepReported_ = false;
};

// Containers whose compact text fits on a line stay on one line; others put each entry on its own
// line, so that files read and compare well.
void PrettyPrint(const Value& v, size_t indent, std::string& out) {
    constexpr size_t kLine = 110;
    std::string compact = json::Print(v);
    // The limit counts the indent and the value's own text: at indent 4 a value of 106 characters
    // stays on one line and one of 107 is split. Plain values and empty containers have nothing to
    // split and are printed as they are.
    if (compact.size() + indent <= kLine || (!v.IsObject() && !v.IsArray()) || v.Size() == 0) {
        out += compact;
        return;
    }
    std::string pad(indent + 2, ' ');
    if (v.IsObject()) {
        out += "{\n";
        auto members = v.Members();
        for (size_t i = 0; i < members.size(); ++i) {
            out += pad;
            json::AppendQuoted(out, members[i].Key());
            out += ": ";
            PrettyPrint(members[i].value, indent + 2, out);
            out += i + 1 < members.size() ? ",\n" : "\n";
        }
        out += std::string(indent, ' ') + "}";
    } else {
        out += "[\n";
        auto items = v.Items();
        for (size_t i = 0; i < items.size(); ++i) {
            out += pad;
            PrettyPrint(items[i], indent + 2, out);
            out += i + 1 < items.size() ? ",\n" : "\n";
        }
        out += std::string(indent, ' ') + "]";
    }
}

// Writing: a dry run finds what is linked, so that only those carry "$id".
class Saver final : public SceneLinkContext {
public:
    explicit Saver(std::vector<SceneProblem>* problems) : problems_(problems) {}

    // The two Emit calls must meet the same links, because Name looks up in the second the numbers
    // given out for those seen in the first. The scratch document is thrown away.
    std::string Run(const std::vector<GameObject*>& roots, bool renderSettings) {
        for (GameObject* go : roots) Collect(go);
        {
            Document scratch;
            dryRun_ = true;
            Emit(scratch, roots, renderSettings);
        }
        int next = 1;
        // Goes through order_ and not linked_, which is sorted by address and would number
        // differently from run to run. If A, B and C were collected and C and A are linked, A gets
        // 1 and C gets 2.
        for (const Object* o : order_)
            if (linked_.count(o)) numbers_[o] = next++;
        dryRun_ = false;
        Document doc;
        Emit(doc, roots, renderSettings);
        std::string text;
        PrettyPrint(doc.Root(), 0, text);
        text.push_back('\n');
        return text;
    }

    Value Name(Document& doc, const Object* target, std::string& problem) override {
        // Transforms are not collected and carry no id, so a link to one is written as a link to
        // its game object.
        if (auto* t = dynamic_cast<const Transform*>(target)) target = t->gameObject();
        if (inFile_.count(target)) {
            // In the dry run the target is just recorded. The 0 is a placeholder that ends up in
            // the scratch document.
            if (dryRun_) {
                linked_.insert(target);
                return Value::Int(0);
            }
            Value link = doc.Object(1);
            doc.AddRef(link, "object", Value::Int(numbers_.at(target)));
            return link;
        }
        const GameObject* go = dynamic_cast<const GameObject*>(target);
        // A link to a template's component is written as the template: reading takes its component.
        if (auto* c = dynamic_cast<const Component*>(target); c && !go) go = c->gameObject();
        // Targets outside the file can be named only through a registered template. One without a
        // path falls through to the message below.
        if (go && go->isTemplate()) {
            std::string path = Resources::PathOf(go);
            if (!path.empty()) {
                Value link = doc.Object(1);
                doc.AddRef(link, "template", doc.String(path));
                return link;
            }
        }
        // The link is lost but the rest of the component is still written.
        problem = "a link to " + target->name() + ", which is neither in the file nor a registered template, is written as null";
        return Value();
    }
    Object* Resolve(const Value&, std::string& problem) override {
        problem = "links are not read while writing";
        return nullptr;
    }

private:
    // Visits an object, then its components, then its children. This order decides the ids, so it
    // follows the order of the written file.
    void Collect(GameObject* go) {
        order_.push_back(go);
        inFile_.insert(go);
        for (int i = 0; i < go->componentCount(); ++i) {
            Component* c = go->GetComponentAtIndex(i);
            if (dynamic_cast<Transform*>(c)) continue;
            order_.push_back(c);
            inFile_.insert(c);
        }
        for (Transform* child : go->transform()->children()) Collect(child->gameObject());
    }

    void Problem(std::string path, std::string message) {
        // Silent in the dry run, or each problem would be reported twice.
        if (problems_ && !dryRun_) problems_->push_back(SceneProblem{"", std::move(path), std::move(message)});
    }

    template <class T>
    Value WriteValue(Document& doc, const T& v) {
        json::Writer w(doc, 1000, false);
        Value out;
        json::Codec<T>::Write(w, v, out);
        return out;
    }

    // Objects that nothing links to have no number and get no "$id".
    void AddId(Document& doc, Value& record, const Object* o) {
        if (dryRun_) return;
        auto it = numbers_.find(o);
        if (it != numbers_.end()) doc.AddRef(record, "$id", Value::Int(it->second));
    }

    // The scope is what routes object members to Name while values are written, in the dry run as
    // well as in the real one.
    void Emit(Document& doc, const std::vector<GameObject*>& roots, bool renderSettings) {
        SceneLinkContext::Scope scope(this);
        Value top = doc.Object(2);
        if (renderSettings) doc.AddRef(top, "renderSettings", WriteValue(doc, RenderSettingsFile::Current()));
        Value list = doc.Array(static_cast<uint32_t>(roots.size()));
        for (size_t i = 0; i < roots.size(); ++i)
            doc.Append(list, EmitObject(doc, roots[i], "objects[" + std::to_string(i) + "]"));
        doc.AddRef(top, "objects", list);
        doc.Root() = top;
    }

    // Leaves out whatever has its usual value: tag "Untagged", layer 0, active, not static, no
    // rotation, scale 1. Reading treats a missing key as "leave the new object as it is", so the
    // two sides must agree on these values.
    Value EmitObject(Document& doc, GameObject* go, const std::string& at) {
        std::string path = at + "(" + go->name() + ")";
        Value r = doc.Object(12);
        doc.AddRef(r, "name", doc.String(go->name()));
        AddId(doc, r, go);
        if (go->tag() != "Untagged") doc.AddRef(r, "tag", doc.String(go->tag()));
        if (go->layer() != 0) {
            std::string layer = LayerNames::LayerToName(go->layer());
            if (layer.empty()) Problem(path + ".layer", "layer " + std::to_string(go->layer()) + " has no name; written as Default");
            else doc.AddRef(r, "layer", doc.String(layer));
        }
        if (!go->activeSelf()) doc.AddRef(r, "active", Value::Bool(false));
        if (go->isStatic) doc.AddRef(r, "static", Value::Bool(true));
        Transform* t = go->transform();
        Vector3 p = t->localPosition();
        // A rect transform's place is its anchored position, written with its other rect members.
        if (!t->IsRectTransform() && !(p.x == 0.0f && p.y == 0.0f && p.z == 0.0f))
            doc.AddRef(r, "position", WriteValue(doc, t->localPosition()));
        Quaternion q = t->localRotation();
        if (!(q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f)) doc.AddRef(r, "rotation", WriteValue(doc, q));
        Vector3 s = t->localScale();
        if (!(s.x == 1.0f && s.y == 1.0f && s.z == 1.0f)) doc.AddRef(r, "scale", WriteValue(doc, s));
        Value comps = doc.Array();
        for (int i = 0; i < go->componentCount(); ++i) {
            Component* c = go->GetComponentAtIndex(i);
            // A plain transform is covered by the position, rotation and scale above, while a rect
            // transform has further members and is written as a component. Components no longer
            // alive are skipped.
            if (auto* ct = dynamic_cast<Transform*>(c); (ct && !ct->IsRectTransform()) || !c->IsAlive()) continue;
            // Counts the components written so far, not the index on the object. If a plain
            // transform is at index 0, the component at index 1 is written as components[0],
            // matching the path a reader of the file reports.
            std::string cpath = path + ".components[" + std::to_string(comps.Size()) + "]";
            const TypeInfo* type = TypeRegistry::OfObject(*c);
            // Defaults needs newObject as well, to make an instance to compare with.
            if (!type || !type->newObject) {
                Problem(cpath, std::string("a component of the undescribed type ") + typeid(*c).name() + " is left out");
                continue;
            }
            doc.Append(comps, EmitComponent(doc, c, *type, cpath + "(" + type->FullName() + ")"));
        }
        if (comps.Size()) doc.AddRef(r, "components", comps);
        const auto& kids = t->children();
        if (!kids.empty()) {
            Value children = doc.Array(static_cast<uint32_t>(kids.size()));
            for (size_t i = 0; i < kids.size(); ++i)
                doc.Append(children, EmitObject(doc, kids[i]->gameObject(), path + ".children[" + std::to_string(i) + "]"));
            doc.AddRef(r, "children", children);
        }
        return r;
    }

    Value EmitComponent(Document& doc, Component* c, const TypeInfo& type, const std::string& path) {
        Value r = doc.Object(8);
        doc.AddRef(r, "$type", Value::StringRef(type.FullName()));
        AddId(doc, r, c);
        json::Writer w(doc, 1000, false);
        // Bases' members first, as a designer reads them.
        std::vector<std::pair<const TypeInfo*, void*>> chain;
        void* part = dynamic_cast<void*>(c);
        // Pairs each type with the address of its part of the object. The chain runs from derived
        // to base and is walked backwards below.
        for (const TypeInfo* t = &type; t; t = t->Base()) {
            chain.emplace_back(t, part);
            if (t->upcastToBase) part = t->upcastToBase(part);
        }
        const std::map<const MemberInfo*, std::string>& defaults = Defaults(type);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            for (const MemberInfo& m : it->first->Members()) {
                if (!m.Serialized() || !m.write) continue;
                // The slot is added first and filled in place. It is the last entry of the record
                // at that moment, so PopBack removes exactly this member if it is not to be
                // written.
                Value& slot = doc.AddRef(r, m.name, Value());
                w.Messages().clear();
                if (!m.write(w, it->second, slot)) {
                    doc.PopBack(r);
                } else if (auto d = defaults.find(&m); d != defaults.end() && d->second == json::Print(slot)) {
                    doc.PopBack(r);  // as a new component has it
                }
                // Runs even when the slot was dropped. A link that had to be written as null may
                // equal the default, and its message would otherwise be lost.
                for (auto& msg : w.Messages()) Problem(path + "." + m.name, msg);
            }
        return r;
    }

    // The text of each member of a new component of the type, for leaving defaults out.
    const std::map<const MemberInfo*, std::string>& Defaults(const TypeInfo& type) {
        // Worked out once per type for the life of the Saver. A type without newObject gets an
        // empty table, so none of its members count as default. The returned reference stays valid
        // because map entries do not move.
        auto [it, added] = defaults_.try_emplace(&type);
        if (!added || !type.newObject) return it->second;
        // Stands alone without a game object and is destroyed when this function ends.
        std::unique_ptr<platform::Object> fresh(type.newObject());
        Document doc;
        json::Writer w(doc, 1000, false);
        void* part = dynamic_cast<void*>(fresh.get());
        for (const TypeInfo* t = &type; t; t = t->Base()) {
            for (const MemberInfo& m : t->Members()) {
                Value v;
                // Kept as printed text, since EmitComponent compares the printed form of the slot
                // with it.
                if (m.Serialized() && m.write && m.write(w, part, v)) it->second[&m] = json::Print(v);
            }
            if (t->upcastToBase) part = t->upcastToBase(part);
        }
        return it->second;
    }

    // Not owned and may be null, in which case problems are dropped.
    std::vector<SceneProblem>* problems_;
    bool dryRun_ = false;
    std::vector<const Object*> order_;
    std::set<const Object*> inFile_;
    std::set<const Object*> linked_;
    std::map<const Object*, int> numbers_;
    std::map<const TypeInfo*, std::map<const MemberInfo*, std::string>> defaults_;
};

void LogProblems(const std::vector<SceneProblem>& problems) {
    for (const SceneProblem& p : problems) Debug::LogError(p.Text());
}

// Names of the templates whose files are being read right now. Shared between nested FindTemplate
// calls, which is how an inner call sees what an outer one is doing.
std::set<std::string>& TemplatesLoading() {
    static std::set<std::string> s;
    return s;
}

}  // namespace

// The file name serves only to label problems; the text is given by the caller.
SceneLoad SceneFile::Read(std::string_view text, const std::string& file, bool asTemplates) {
    Loader loader(file, asTemplates);
    return loader.Run(text);
}

// A file that cannot be read comes back as a damaged load without roots, so callers handle it like
// unusable text.
SceneLoad SceneFile::ReadFile(const std::string& relative, bool asTemplates) {
    std::string text, problem;
    if (!Application::ReadDataFile(relative, text, problem)) {
        SceneLoad none;
        none.problems.push_back(SceneProblem{relative, "", problem});
        none.damage = none.problems.back().Text();
        return none;
    }
    return Read(text, relative, asTemplates);
}

std::string SceneFile::Write(const std::vector<GameObject*>& roots, bool renderSettings, std::vector<SceneProblem>* problems) {
    Saver saver(problems);
    return saver.Run(roots, renderSettings);
}

std::string SceneFile::WriteScene(int sceneHandle, std::vector<SceneProblem>* problems) {
    return Write(Scene{sceneHandle}.GetRootGameObjects(), true, problems);
}

namespace {
// Damage text of the latest load of each scene, by scene name.
std::map<std::string, std::string>& SceneDamage() {
    static std::map<std::string, std::string> damage;
    return damage;
}
}  // namespace

// Nothing is read at registration. The file is read again on each load, and the damage entry is
// overwritten, so a good load clears an earlier failure. The extra builder runs even if the file
// was damaged.
void SceneFile::RegisterScene(const std::string& name, std::function<void()> more) {
    SceneManager::RegisterScene(name, [name, more] {
        SceneLoad load = ReadFile(ScenePath(name));
        LogProblems(load.problems);
        SceneDamage()[name] = load.damage;
        if (more) more();
    });
}

// An empty result means either that the latest load was undamaged or that the scene has not been
// loaded yet.
std::string SceneFile::DamageOfScene(const std::string& name) {
    auto it = SceneDamage().find(name);
    return it == SceneDamage().end() ? std::string() : it->second;
}

// A registered template is returned without touching the file, so a template is normally read
// once. On a null return problems may have gained entries, but not when a cycle was cut.
GameObject* SceneFile::FindTemplate(const std::string& name, std::vector<SceneProblem>* problems) {
    if (GameObject* t = Resources::LoadTemplate(name)) return t;
    std::string relative = TemplatePath(name);
    // Any name with two dots in a row is refused, which covers paths that climb out of a folder.
    if (name.empty() || name.find("..") != std::string::npos) {
        if (problems) problems->push_back(SceneProblem{relative, "", "bad template name"});
        return nullptr;
    }
    // Once the roots are registered, links back are answered by the lookup at the top. This stops
    // a second read that would start before that point.
    if (TemplatesLoading().count(name)) return nullptr;  // a cycle is cut at the template being read
    std::string text, problem;
    if (!Application::ReadDataFile(relative, text, problem)) {
        if (problems) problems->push_back(SceneProblem{relative, "", problem});
        return nullptr;
    }
    TemplatesLoading().insert(name);
    Loader loader(relative, true);
    // Registered before its members are read, so that links back to it resolve.
    loader.onRootsMade = [&](const std::vector<GameObject*>& roots) {
        if (!roots.empty()) Resources::RegisterTemplate(name, roots.front());
    };
    SceneLoad load = loader.Run(text);
    // Has to be undone after the run. A template that produced no root is not registered, and a
    // name left in the set would make later calls return null without trying the file again.
    TemplatesLoading().erase(name);
    if (load.roots.size() > 1)
        load.problems.push_back(SceneProblem{relative, "objects", "a template file holds one root object; the first is the template"});
    LogProblems(load.problems);
    // Problems are logged and also handed to the caller, so a caller that logs its list will show
    // them twice.
    if (problems) problems->insert(problems->end(), load.problems.begin(), load.problems.end());
    return load.roots.empty() ? nullptr : load.roots.front();
}

// Goes on after a bad entry: good tags and names are still applied and the result is false. A
// missing section is not an error.
bool SceneFile::LoadTagsAndLayers(std::vector<SceneProblem>* problems) {
    const std::string relative = "TagsAndLayers.json";
    std::string text, problem;
    // Returns false so that it can serve both as a return value and as the new value of ok.
    auto fail = [&](std::string path, std::string message) {
        if (problems) problems->push_back(SceneProblem{relative, std::move(path), std::move(message)});
        return false;
    };
    if (!Application::ReadDataFile(relative, text, problem)) return fail("", problem);
    Document doc;
    try {
        doc = json::Parse(text);
    } catch (const std::exception& e) {
        return fail("", e.what());
    }
    bool ok = true;
    if (const Value* tags = doc.Root().Find("tags"))
        for (const Value& t : tags->Items()) {
            if (t.IsString()) Tags::Add(std::string(t.AsString()));
            else ok = fail("tags", "expected a string but got " + json::Excerpt(t));
        }
    if (const Value* layers = doc.Root().Find("layers"))
        for (const json::Member& m : layers->Members()) {
            int n = -1;
            // The key is the layer number as text, so "8": "Water" names layer 8, while "32" or a
            // value that is not a string is reported and skipped.
            if (std::sscanf(std::string(m.Key()).c_str(), "%d", &n) != 1 || n < 0 || n > 31 || !m.value.IsString()) {
                ok = fail("layers." + std::string(m.Key()), "expected a layer number 0-31 with a name");
                continue;
            }
            LayerNames::SetName(n, std::string(m.value.AsString()));
        }
    return ok;
}

}  // namespace platform
