/*
 * Converts typed instances to JSON text and back, driven by the members and codecs held in each
 * TypeInfo. Writing numbers reference instances as they are met; a second meeting becomes a
 * "$ref", and the first gets its "$id" at the end, once it is known to be needed.
 * SerializeInstanceTo first prints straight to text and falls back to a Document tree, while
 * ReadText parses a tree and hands its root to a Reader, followed by FinishAhead. Nesting beyond
 * kShallowDepth moves the work to a large stack. Documents, text buffers and numbering tables are
 * kept per thread for reuse.
 */
#include "platform/core/Serializer.h"

#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>

#include <cctype>
#include <charconv>
#include <cstring>
#include <exception>
#include <span>
#include <utility>

#include "platform/core/JsonWriter.h"
#include "platform/core/Utf8.h"

namespace platform::json {

namespace {

// Documents nested up to this depth are handled on the caller's stack; deeper ones on a thread
// with a stack sized for their depth.
constexpr uint32_t kShallowDepth = 128;
// Measured need per level: about 0.5 KB optimised, 1.5 KB unoptimised, 4 KB with AddressSanitizer;
// the budget leaves a factor of three or more.
#if defined(__SANITIZE_ADDRESS__)
#define PLATFORM_JSON_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLATFORM_JSON_ASAN 1
#endif
#endif
#if defined(PLATFORM_JSON_ASAN)
constexpr size_t kStackPerLevel = 12288;
#elif !defined(__OPTIMIZE__)
constexpr size_t kStackPerLevel = 6144;
#else
constexpr size_t kStackPerLevel = 2048;
#endif

// Thrown by Writer::Enter during the first, shallow attempt so that the entry point can start over
// on a large stack. In the second attempt the same limit check reports an error and leaves the
// value out instead.
struct TooDeep {};
// A codec printed through its value numbered instances there: their "$id" could not be added.
struct CannotPrint {};

// A base of 2 MiB plus the budget per level, rounded up to a multiple of 64 KiB. With 2048 bytes
// per level, depth 1000 needs 2097152 + 2048000 = 4145152 bytes, which rounds up to 4194304.
size_t StackFor(size_t depth) {
    size_t size = (size_t(2) << 20) + depth * kStackPerLevel;
    return (size + 65535) & ~size_t(65535);
}

// Runs fn on a new thread with a stack for `depth` levels, passing its exception on.
void RunOnNewThread(size_t depth, const std::function<void()>& fn) {
    size_t size = StackFor(depth);
    // Lives in this frame and is used by the other thread, which is sound because pthread_join
    // below waits for that thread before the frame ends.
    struct Context {
        const std::function<void()>* fn;
        std::exception_ptr error;
    } context{&fn, nullptr};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, size);
    pthread_t thread;
    int rc = pthread_create(
        &thread, &attr,
        [](void* p) -> void* {
            auto* c = static_cast<Context*>(p);
            // An exception that left a thread's entry function would end the process, so it is
            // stored here and thrown again on the calling thread after the join.
            try {
                (*c->fn)();
            } catch (...) {
                c->error = std::current_exception();
            }
            return nullptr;
        },
        &context);
    pthread_attr_destroy(&attr);
    // When creation failed there is no thread to join and fn has not run, so the caller gets an
    // exception instead of a result.
    if (rc != 0) throw Exception("Not enough memory to handle a document nested " + std::to_string(depth) + " levels deep");
    pthread_join(thread, nullptr);
    if (context.error) std::rethrow_exception(context.error);
}

#if !defined(PLATFORM_JSON_ASAN)
// A stack for the deepest documents, kept per thread and entered by a context switch: a new
// thread per document would map and fault in a fresh stack, and wait to be scheduled, each time.
// (The address sanitizer does not follow such switches, so its builds use a thread.)
class DeepStack {
public:
    ~DeepStack() {
        if (base_) munmap(base_, size_);
    }
    // Runs fn on the stack; false, without running it, while fn's own call is using it or when
    // no memory is left for it.
    bool TryRun(const std::function<void()>& fn) {
        // A nested call from fn would start again at the top of the stack and overwrite the frames
        // still running there. Refusing makes RunOnLargeStack use a new thread for the inner
        // document.
        if (busy_) return false;
        if (!base_) {
            // Sized for kMaxDepth at once, so that one mapping serves each depth RunOnLargeStack
            // admits here. Pages take memory as they are touched, so shallow use of it stays
            // cheap.
            size_t size = StackFor(kMaxDepth);
            void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
            if (p == MAP_FAILED) return false;
            mprotect(p, 4096, PROT_NONE);  // an overflow faults instead of writing below the stack
            base_ = p;
            size_ = size;
        }
        // makecontext needs a context that getcontext has filled in, so this comes before the
        // stack and link fields are set. It is done again for each run because the last run used
        // the context up.
        if (getcontext(&deep_) != 0) return false;
        // The usable stack starts above the protected first page. Stacks grow downwards here, so
        // an overflow runs into that page.
        deep_.uc_stack.ss_sp = static_cast<char*>(base_) + 4096;
        deep_.uc_stack.ss_size = size_ - 4096;
        // When Main returns, control resumes in caller_, which is just after the swapcontext call
        // below. Without a link the thread would exit instead.
        deep_.uc_link = &caller_;
        makecontext(&deep_, &DeepStack::Main, 0);
        // The job travels through members because makecontext passes only int arguments portably.
        // Main finds this same object through ForThisThread, so TryRun must be called on the
        // current thread's own DeepStack.
        job_ = &fn;
        error_ = nullptr;
        busy_ = true;
        swapcontext(&caller_, &deep_);
        // Cleared before any exception is passed on, so the stack can be used again after a
        // document that failed.
        busy_ = false;
        job_ = nullptr;
        // exchange empties error_ as it throws, so the thread-local object does not keep the
        // exception alive after the caller has handled it.
        if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
        return true;
    }
    static DeepStack& ForThisThread() {
        thread_local DeepStack stack;
        return stack;
    }

private:
    // Returns into caller_; exceptions must not unwind past this frame.
    static void Main() {
        DeepStack& s = ForThisThread();
        // This frame is the bottom of a separate stack with no caller frames to unwind into, so
        // each exception is caught here and carried to TryRun.
        try {
            (*s.job_)();
        } catch (...) {
            s.error_ = std::current_exception();
        }
    }

    // Lowest address of the mapping, protected page included; null until the first deep document
    // on this thread.
    void* base_ = nullptr;
    size_t size_ = 0;
    ucontext_t caller_{};
    ucontext_t deep_{};
    const std::function<void()>* job_ = nullptr;
    std::exception_ptr error_;
    bool busy_ = false;
};
#endif

// Runs fn to its end before returning, whichever stack is used, so fn may capture the caller's
// locals by reference. An exception from fn reaches the caller in both cases. A false from TryRun
// means fn has not run, so running it on a new thread does not repeat any work.
void RunOnLargeStack(size_t depth, const std::function<void()>& fn) {
#if !defined(PLATFORM_JSON_ASAN)
    if (depth <= kMaxDepth && DeepStack::ForThisThread().TryRun(fn)) return;
#endif
    RunOnNewThread(depth, fn);
}

// Documents kept per thread for the next call, so that a large tree grows its memory once.
// A call made while the kept one is in use (a converter reading text of its own) gets a new one.
class KeptDocument {
public:
    KeptDocument() {
        thread_local Slot slot;
        // The slot's address is stored because the destructor must find out whether this object
        // borrowed the thread's document or uses own_.
        slot_ = &slot;
        if (!slot.inUse) {
            slot.inUse = true;
            doc_ = &slot.doc;
        } else {
            doc_ = &own_;
        }
    }
    ~KeptDocument() {
        // A nested object used own_, so the slot still belongs to an outer call; clearing it here
        // would drop the tree that call is working on.
        if (doc_ != &slot_->doc) return;
        // A huge document's memory is not kept for the small ones that follow.
        constexpr size_t kKeep = size_t(32) << 20;
        if (slot_->doc.arena().Held() > kKeep) slot_->doc = Document();
        else slot_->doc.Clear();
        // Released last, after the document has been emptied, so the next borrower on this thread
        // finds no old content.
        slot_->inUse = false;
    }
    KeptDocument(const KeptDocument&) = delete;
    KeptDocument& operator=(const KeptDocument&) = delete;
    Document& doc() { return *doc_; }

private:
    struct Slot {
        Document doc;
        bool inUse = false;
    };
    Slot* slot_;
    Document own_;
    Document* doc_;
};

// Called before a type is looked up by name, so that text naming a built-in type works even when
// no code has used that type yet. The static initialiser runs the registrations once, also when
// several threads arrive together.
void EnsureBuiltins() {
    // Registered in this order so that each name finds its usual C++ type.
    static const bool done = [] {
        TypeOf<bool>();
        TypeOf<unsigned char>();
        TypeOf<signed char>();
        TypeOf<short>();
        TypeOf<unsigned short>();
        TypeOf<int>();
        TypeOf<unsigned>();
        TypeOf<long>();
        TypeOf<unsigned long>();
        TypeOf<float>();
        TypeOf<double>();
        TypeOf<char16_t>();
        TypeOf<std::string>();
        TypeOf<Box>();
        TypeOf<const TypeInfo*>();
        TypeOf<std::vector<Box>>();
        TypeOf<long long>();
        TypeOf<unsigned long long>();
        return true;
    }();
    (void)done;
}

// Reads an enum stored in 1, 2, 4 or 8 bytes and widens it by its own signedness: a byte 0xFF
// becomes -1 for a signed enum and 255 for an unsigned one. The result can then be compared with
// the declared member values.
int64_t LoadEnum(const TypeInfo& t, const void* p) {
    switch (t.enumSize) {
    // Each branch widens on its own: a shared conditional would turn a signed 32-bit -1 unsigned.
    case 1: return t.enumSigned ? int64_t{*static_cast<const int8_t*>(p)} : int64_t{*static_cast<const uint8_t*>(p)};
    case 2: return t.enumSigned ? int64_t{*static_cast<const int16_t*>(p)} : int64_t{*static_cast<const uint16_t*>(p)};
    case 4: return t.enumSigned ? int64_t{*static_cast<const int32_t*>(p)} : int64_t{*static_cast<const uint32_t*>(p)};
    default: return *static_cast<const int64_t*>(p);
    }
}

// The counterpart of LoadEnum. Signedness needs no branch here because the low bytes are the same
// either way: -1 stored in one byte is 0xFF for both.
void StoreEnum(const TypeInfo& t, void* p, int64_t v) {
    switch (t.enumSize) {
    case 1: *static_cast<uint8_t*>(p) = static_cast<uint8_t>(v); break;
    case 2: *static_cast<uint16_t*>(p) = static_cast<uint16_t>(v); break;
    case 4: *static_cast<uint32_t*>(p) = static_cast<uint32_t>(v); break;
    default: *static_cast<int64_t*>(p) = v; break;
    }
}

bool WriteEnum(Writer& w, const TypeInfo& t, const void* p, Value& out) {
    int64_t v = LoadEnum(t, p);
    if (!t.IsFlags()) {
        if (const EnumMember* m = t.FindEnumValue(v)) {
            out = Value::StringRef(m->name);
            return true;
        }
        // A value that no member declares is written as a number, which ReadEnum accepts as well,
        // so it survives a round trip.
        out = Value::Int(v);
        return true;
    }
    // The text for flags is a temporary, so the document has to hold it, whereas a single member's
    // name above lives in the TypeInfo.
    out = w.doc().String(EnumText(t, v));
    return true;
}

bool ReadEnum(Reader& r, const TypeInfo& t, const Value& in, void* p) {
    // Filled first and stored only on success, so text that cannot be read leaves the target's old
    // value.
    int64_t v;
    if (in.IsString()) {
        if (!EnumFromText(r, t, in.AsString(), v)) return false;
    } else if (in.IsInt()) {
        v = in.AsInt();
    } else {
        r.Error("EnumConverter encountered an unknown JSON data type");
        return false;
    }
    StoreEnum(t, p, v);
    return true;
}

// Adds up the serialized members of the type and its bases, walking the same chain as
// WriteMembers, so that the object can be asked for at its full size.
uint32_t CountSerialized(const TypeInfo& type) {
    uint32_t n = 0;
    for (const TypeInfo* t = &type; t; t = t->Base())
        for (const MemberInfo& m : t->Members()) n += m.Serialized();
    return n;
}

// Members of the runtime type first, then those of each base.
[[gnu::noinline]] bool WriteMembers(Writer& w, const TypeInfo& type, const void* instance, Value& out) {
    Document& doc = w.doc();
    out = w.NewObject(CountSerialized(type));
    // Accessors of a base's members expect a pointer to that base's part of the object, so p is
    // moved by upcastToBase each time the loop climbs a level. Without this step a base at a
    // non-zero offset would be read from the wrong place.
    void* p = const_cast<void*>(instance);
    for (const TypeInfo* t = &type; t; t = t->Base()) {
        for (const MemberInfo& m : t->Members()) {
            if (!m.Serialized()) continue;
            // The member is added first and writes straight into its slot. If the write fails, the
            // entry just added is removed again, so the text shows no key for it.
            Value& slot = doc.AddRef(out, m.name, Value());
            if (!m.write(w, p, slot)) doc.PopBack(out);
        }
        if (t->upcastToBase) p = t->upcastToBase(p);
    }
    return true;
}

// A member described with only its value form.
[[gnu::cold, gnu::noinline]] bool PrintMemberValue(Writer& w, const MemberInfo& m, const void* instance) {
    // The count is taken before the write so that PrintWritten can tell whether the codec numbered
    // any instance while building the value.
    int numbered = w.NumberedSoFar();
    Value v;
    bool ok = m.write(w, instance, v);
    return w.PrintWritten(ok, v, numbered);
}

// Prints the members in the order WriteMembers adds them, the runtime type's own first and then
// those of each base, so both routes give the same text.
[[gnu::noinline]] bool PrintMembers(Writer& w, const TypeInfo& type, const void* instance) {
    TextSink& out = w.text();
    out.Put('{');
    bool first = true;
    for (const TypeInfo* t = &type; t; t = t->Base()) {
        for (const MemberInfo& m : t->Members()) {
            if (!m.Serialized()) continue;
            // Marks the place before the key, so that a member that fails takes its key and comma
            // away with it.
            size_t mark = out.size();
            std::string_view key = m.printedKey;
            // printedKey starts with the separating comma, which the first printed member must
            // lose. The flag stays true when a member is dropped, so if the first of two members
            // fails, the second still prints without a leading comma.
            if (first) key.remove_prefix(1);
            out.Put(key);
            if (m.print ? m.print(w, instance) : PrintMemberValue(w, m, instance)) first = false;
            else w.Drop(mark);
        }
        if (t->upcastToBase) instance = t->upcastToBase(const_cast<void*>(instance));
    }
    out.Put('}');
    return true;
}

// Reached for kinds without a write codec that are neither class nor struct. Enums are handled
// here; anything else is an error that names the type.
[[gnu::noinline]] bool WriteOther(Writer& w, const TypeInfo& type, const void* instance, Value& out) {
    if (type.Kind() == TypeKind::Enum) return WriteEnum(w, type, instance, out);
    w.Error("Unhandled primitive type " + type.FullName());
    return false;
}


[[gnu::cold, gnu::noinline]] bool NotAnObject(Reader& r, const TypeInfo& type, const Value& in) {
    r.Error("Expected an object for " + type.FullName() + " but got " + Excerpt(in));
    return false;
}

[[gnu::noinline]] bool ReadMembers(Reader& r, const TypeInfo& type, const Value& in, void* instance) {
    if (!in.IsObject()) return NotAnObject(r, type, in);
    auto members = in.Members();
    size_t cursor = 0;  // text written by this writer lists the members in order
    void* p = instance;
    for (const TypeInfo* t = &type; t; t = t->Base()) {
        for (const MemberInfo& m : t->Members()) {
            if (!m.Serialized()) continue;
            const Value* v = nullptr;
            // The usual case is one comparison per member. For members a, b, c and text in the
            // order c, a, b, a is found by the scan at index 1, b then matches at the cursor, and
            // c is found by scanning from the start.
            if (cursor < members.size() && SameKeyText(members[cursor].Key(), m.name)) {
                v = &members[cursor++].value;
            } else {
                for (size_t i = 0; i < members.size(); ++i)
                    if (SameKeyText(members[i].Key(), m.name)) {
                        v = &members[i].value;
                        cursor = i + 1;
                        break;
                    }
            }
            if (v) m.read(r, *v, p);
        }
        if (t->upcastToBase) p = t->upcastToBase(p);
    }
    return true;
}

// Decides whether a slot of the declared type may take an instance of the named one: anything fits
// an AnyObject slot, a subclass fits its base, and types with equal full names count as the same
// even if their TypeInfo objects differ.
bool CanHold(const TypeInfo& declared, const TypeInfo& named) {
    return declared.Kind() == TypeKind::AnyObject || &declared == &named || declared.FullName() == named.FullName() ||
           named.IsSubclassOf(&declared);
}

// Accepts an id as a JSON integer or as a string of digits, the form the writer uses. The whole
// string must be a number, so "12x" is refused.
bool ParseId(const Value& v, int64_t& id) {
    if (v.IsInt()) {
        id = v.AsInt();
        return true;
    }
    if (!v.IsString()) return false;
    std::string_view s = v.AsString();
    // Plain digits, as numbers are written, without the general conversion.
    if (!s.empty() && s.size() <= 18) {
        // At most 18 digits reach this loop, so the largest result is 999999999999999999, which
        // fits in int64_t and needs no overflow test. Longer or negative text goes to from_chars,
        // which does check the range.
        uint64_t n = 0;
        bool digits = true;
        for (char c : s) {
            unsigned d = static_cast<unsigned char>(c) - unsigned('0');
            if (d > 9) {
                digits = false;
                break;
            }
            n = n * 10 + d;
        }
        if (digits) {
            id = static_cast<int64_t>(n);
            return true;
        }
    }
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), id);
    return ec == std::errc() && ptr == s.data() + s.size() && !s.empty();
}


std::string_view Trim(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// Compares byte by byte after tolower. The casts to unsigned char are required, since tolower is
// undefined for negative char values other than EOF.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Round half to even, as stored numbers expect.
bool RoundToInt64(double d, int64_t& out) {
    if (std::isnan(d)) return false;
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    double r = std::nearbyint(d);
    // The upper limit is 2^63 itself and is excluded, because the largest int64_t has no exact
    // double. Infinities fail this test too, so the cast below stays in range.
    if (r < -9223372036854775808.0 || r >= 9223372036854775808.0) return false;
    out = static_cast<int64_t>(r);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

bool CannotHoldAs(Reader& r, const TypeInfo& instance, const TypeInfo& declared) {
    r.Error("Cannot hold an instance of " + instance.FullName() + " as " + declared.FullName());
    return false;
}

// Gives a short form of a value for messages. Containers shrink to a mark, so a large tree is not
// printed, and longer scalars are cut to 57 bytes plus three dots, 60 in all.
std::string Excerpt(const Value& v) {
    switch (v.kind()) {
    case Kind::Object: return "{...}";
    case Kind::Array: return "[...]";
    default: {
        std::string s = Print(v);
        if (s.size() > 60) s = s.substr(0, 57) + "...";
        return s;
    }
    }
}

bool IsReservedKey(std::string_view key) {
    return key == "$type" || key == "$id" || key == "$ref" || key == "$content" || key == "$version";
}

std::string EnumText(const TypeInfo& type, int64_t value) {
    if (!type.IsFlags()) {
        const EnumMember* m = type.FindEnumValue(value);
        return m ? m->name : std::to_string(value);
    }
    std::string text;
    // Lists each member whose bits are all set. With A=1, B=2 and AB=3, the value 3 gives
    // "A,B,AB", and reading that back ORs to 3 again. Members with value zero are skipped because
    // they would match every value; a flags value of 0 therefore gives empty text.
    for (const EnumMember& m : type.EnumMembers()) {
        if (m.value != 0 && (value & m.value) == m.value) {
            if (!text.empty()) text.push_back(',');
            text += m.name;
        }
    }
    return text;
}

// Combines comma-separated names with OR, the reverse of EnumText. An unknown name returns false
// with value possibly half built, so callers should use value only after a true result.
bool EnumFromText(Reader& r, const TypeInfo& type, std::string_view text, int64_t& value) {
    value = 0;
    size_t start = 0;
    // The test is <= so that empty text still takes one pass and ends with value 0. Empty pieces,
    // as in "A,,B", are skipped.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        std::string_view name = text.substr(start, comma - start);
        if (!name.empty()) {
            const EnumMember* m = type.FindEnumMember(name);
            if (!m) {
                r.Error("Cannot find enum name " + std::string(name) + " on type " + type.FullName());
                return false;
            }
            value |= m->value;
        }
        start = comma + 1;
    }
    return true;
}

// Decodes UTF-8 leniently: a byte that starts no valid sequence becomes U+FFFD and only that byte
// is skipped, so decoding picks up again at the next one.
std::u16string ToUtf16(std::string_view text) {
    std::u16string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end) {
        unsigned c = *p;
        // Checks the bounds before reading, since a string_view need not end in a zero byte and a
        // sequence may be cut off at the end.
        auto cont = [&](int i) { return p + i < end && (p[i] & 0xC0) == 0x80; };
        uint32_t cp = 0xFFFD;
        int n = 1;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF && cont(1)) {
            cp = ((c & 0x1F) << 6) | (p[1] & 0x3F);
            n = 2;
        } else if (c >= 0xE0 && c <= 0xEF && cont(1) && cont(2)) {
            uint32_t v = ((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            // Values below 0x800 in three bytes are overlong and keep the U+FFFD default.
            // Surrogate code points are not excluded, so a lone one passes through as a single
            // unit.
            if (v >= 0x800) cp = v, n = 3;
        } else if (c >= 0xF0 && c <= 0xF4 && cont(1) && cont(2) && cont(3)) {
            uint32_t v = ((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            if (v >= 0x10000 && v <= 0x10FFFF) cp = v, n = 4;
        }
        p += n;
        if (cp >= 0x10000) {
            // Splits a code point above U+FFFF into a surrogate pair. For U+1F600 the remainder is
            // 0xF600: its upper bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string FromUtf16(std::u16string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t u = text[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // Joins a pair again: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // low half is then skipped. A surrogate without its partner goes to AppendUtf8 as it
            // is.
            u = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(out, u);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Writer

Writer::Writer(Document& doc, uint32_t depthLimit, bool throwWhenTooDeep)
    : doc_(doc), depthLimit_(depthLimit), throwWhenTooDeep_(throwWhenTooDeep) {
    // One numbering table per thread is reused so that its memory need not grow again for each
    // document. A writer created while another is at work on the same thread uses own_, because
    // the two must not share numbers.
    thread_local Numbering kept;
    numbering_ = kept.inUse ? &own_ : &kept;
    numbering_->inUse = true;
}

Writer::Writer(Document& doc, TextSink& text, uint32_t depthLimit, bool throwWhenTooDeep)
    : Writer(doc, depthLimit, throwWhenTooDeep) {
    text_ = &text;
}

Writer::~Writer() {
    // Emptied before it is released, so the next writer on this thread starts with no known
    // instances.
    numbering_->Clear();
    numbering_->inUse = false;
}

// Looks up an instance in an open-addressed hash table and adds it with the number next if it is
// new. The key includes the type because an object and its first member can share an address. The
// caller sees that the instance was new when the result equals next.
int Writer::Numbering::FindOrAdd(const void* instance, const TypeInfo* type, int next) {
    // Growing before the table is more than half full ensures that the probing loop below meets an
    // empty entry and ends. Sizes start at 64 and double, so they stay powers of two, which the
    // mask relies on.
    if ((used + 1) * 2 > table.size()) {
        std::vector<Entry> old(std::max<size_t>(table.size() * 2, 64), Entry{nullptr, nullptr, -1});
        // After the swap, old holds the previous entries and table the larger empty one. The
        // entries are added again with the numbers they already had, since "$ref" texts may
        // already use those numbers.
        old.swap(table);
        used = 0;
        for (const Entry& e : old)
            if (e.number >= 0) FindOrAdd(e.instance, e.type, e.number);
    }
    size_t mask = table.size() - 1;
    uintptr_t key = reinterpret_cast<uintptr_t>(instance) ^ (reinterpret_cast<uintptr_t>(type) >> 3);
    // Aligned addresses have low bits that are mostly zero, and the mask would use just those.
    // Multiplying and taking higher bits spreads neighbouring objects over the table.
    size_t at = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    for (;; at = (at + 1) & mask) {
        Entry& e = table[at];
        if (e.number < 0) {
            e = Entry{instance, type, next};
            ++used;
            return next;
        }
        if (e.instance == instance && e.type == type) return e.number;
    }
}

void Writer::Numbering::Clear() {
    // A huge graph's table is not kept for the small ones that follow.
    constexpr size_t kKeep = size_t(1) << 20;
    if (table.size() > kKeep) {
        std::vector<Entry>().swap(table);
        std::vector<Value*>().swap(slots);
        std::vector<char>().swap(referenced);
        std::vector<Printed>().swap(printed);
        std::vector<Insert>().swap(inserts);
    } else if (used) {
        // The table is refilled only when something was added, so a document without reference
        // instances does not pay for clearing it.
        std::fill(table.begin(), table.end(), Entry{nullptr, nullptr, -1});
    }
    used = 0;
    slots.clear();
    referenced.clear();
    printed.clear();
    inserts.clear();
}

Value Writer::Ref(int number) {
    Value ref = doc_.Object(1);
    doc_.AddRef(ref, "$ref", doc_.String(std::to_string(number)));
    return ref;
}

// Graphs such as road networks nest thousands of levels deep, and then the stack itself is most
// of the cost: its lines fall out of the cache between the way down and the way back. So the
// recursive frames stay small and the work around the nested call lives in helpers.
inline Writer::Entered Writer::Enter(const TypeInfo& runtime, const TypeInfo& declared, const void* identity,
                                    Step& step) {
    // "$type" is written when the reader could not work out the type from the slot: the instance's
    // type differs from the declared one, the declared one admits derived types, and the names
    // differ too.
    step.annotate = &runtime != &declared && declared.AdmitsDerived() && runtime.FullName() != declared.FullName();
    step.number = -1;
    if (runtime.IsReference()) {
        if (identity) {
            // next_ is offered as the number for a new instance. Any other result means the
            // instance was met before, so it is marked as referenced and only a "$ref" is
            // produced. This is also what ends the recursion in cyclic graphs.
            int known = numbering_->FindOrAdd(identity, &runtime, next_);
            if (known != next_) {
                numbering_->referenced[static_cast<size_t>(known)] = 1;
                step.number = known;
                step.ok = true;
                return Entered::Known;
            }
        }
        // slots and referenced grow by one with each number, so a number is its own index into
        // both. An instance without an identity takes a number as well, but cannot be found again
        // later.
        step.number = next_++;
        numbering_->slots.push_back(nullptr);
        numbering_->referenced.push_back(0);
    }
    // Nesting this value adds to the text: its container, and a wrapper when "$type" or "$id"
    // must go on a value that is no object.
    bool object = runtime.Kind() == TypeKind::Class || runtime.Kind() == TypeKind::Struct ||
                  runtime.Kind() == TypeKind::KeyValuePair;
    // A class instance adds one level. A list held by reference adds two, one for its array and
    // one for the wrapper it may need for "$id". An annotated scalar adds one, for its wrapper.
    step.levels = (runtime.IsScalar() ? 0 : 1) + ((step.annotate || runtime.IsReference()) && !object ? 1 : 0);
    if (depth_ + step.levels > depthLimit_) {
        if (throwWhenTooDeep_) throw TooDeep();
        Error("Object graph nested deeper than " + std::to_string(depthLimit_) + " levels; " + runtime.FullName() +
              " left out");
        step.ok = false;
        return Entered::Refused;
    }
    // The caller takes these levels off again once the content is done. The known and refused
    // cases leave depth_ alone and must not be followed by that subtraction.
    depth_ += step.levels;
    return Entered::Content;
}

// Returns true when the caller must write the content. On false the value is finished, either as a
// "$ref" or as refused, and step.ok says which.
bool Writer::Begin(const TypeInfo& runtime, const TypeInfo& declared, const void* identity, Value& out,
                   Step& step) {
    Entered e = Enter(runtime, declared, identity, step);
    if (e == Entered::Known) out = Ref(step.number);
    return e == Entered::Content;
}

void Writer::End(const TypeInfo& runtime, Value& out, const Step& step) {
    if (step.annotate) {
        // "$type" needs an object to stand in. An array or scalar is therefore moved into a
        // wrapper: [1,2] becomes {"$content":[1,2],"$type":"..."}.
        if (!out.IsObject()) {
            Value wrapper = doc_.Object(3);
            doc_.AddRef(wrapper, "$content", out);
            out = wrapper;
        }
        doc_.AddRef(out, "$type", Value::StringRef(runtime.FullName()));
    }
    // Finish adds "$id" through this pointer, so the Value has to stay at this address until then.
    // It is set after the wrapping above, so an annotated list gets its id in the wrapper it
    // already has.
    if (step.number >= 0) numbering_->slots[static_cast<size_t>(step.number)] = &out;
}

// Writes one value with its annotations into out. The type's own codec goes first, then the member
// walk for classes and structs, then WriteOther. A false result tells the caller to leave the
// value out.
bool Writer::Write(const void* instance, const TypeInfo& runtime, const TypeInfo& declared, const void* identity,
                   Value& out) {
    Step step;
    if (!Begin(runtime, declared, identity, out, step)) return step.ok;
    bool ok;
    if (runtime.write) ok = runtime.write(*this, runtime, instance, out);
    else if (runtime.Kind() == TypeKind::Class || runtime.Kind() == TypeKind::Struct) ok = WriteMembers(*this, runtime, instance, out);
    else ok = WriteOther(*this, runtime, instance, out);
    // Restored before the result is looked at, so a value that failed does not leave the depth too
    // high for its siblings.
    depth_ -= step.levels;
    if (!ok) return false;
    if (step.annotate || step.number >= 0) End(runtime, out, step);
    return true;
}

bool Writer::BeginPrint(const TypeInfo& runtime, const TypeInfo& declared, const void* identity, Step& step) {
    Entered e = Enter(runtime, declared, identity, step);
    if (e == Entered::Known) {
        // The text needs at most 9 + 21 + 2 = 32 bytes, so room for 40 allows writing through the
        // raw pointer without further checks.
        char* w = text_->Room(40);
        std::memcpy(w, "{\"$ref\":\"", 9);
        w = std::to_chars(w + 9, w + 30, step.number).ptr;
        *w++ = '"';
        *w++ = '}';
        text_->Advance(w);
    }
    if (e != Entered::Content) return false;
    // Start of this value's text. Print cuts back to it on failure, and EndPrint looks at the
    // character there to see whether the value is an object.
    step.start = text_->size();
    step.wrapped = false;
    if (step.annotate) {
        // Our own printers of these kinds never print an object, so the wrapper can open now.
        TypeKind k = runtime.Kind();
        bool scalarOrSequence = k == TypeKind::Primitive || k == TypeKind::String || k == TypeKind::Array ||
                                k == TypeKind::List || k == TypeKind::Set || k == TypeKind::Queue ||
                                k == TypeKind::Stack || k == TypeKind::TypeObject;
        // Opening the wrapper early saves EndPrint from moving the whole text later. Other codecs
        // may turn out to print an object, which needs no wrapper, so for those the choice waits
        // for EndPrint.
        if ((runtime.print && scalarOrSequence) || (!runtime.print && !runtime.write && k == TypeKind::Enum)) {
            text_->Put("{\"$content\":", 12);
            step.wrapped = true;
        }
    }
    return true;
}

void Writer::EndPrint(const TypeInfo& runtime, const Step& step) {
    TextSink& t = *text_;
    if (step.annotate) {
        if (step.wrapped) {
            t.Put(',');
        } else if (t.data()[step.start] == '{') {
            // Takes the closing brace off so that "$type" becomes the last member. What is left of
            // "{}" is one character, and then no comma is wanted.
            t.Truncate(t.size() - 1);
            if (t.size() - step.start > 1) t.Put(',');
        } else {
            // Wrapped after all: the text moves to make room, and so does what was printed in it.
            constexpr std::string_view kOpen = "{\"$content\":";
            size_t length = t.size() - step.start;
            // Room may move the buffer, so data() is called again afterwards instead of keeping a
            // pointer from before.
            t.Room(kOpen.size());
            std::memmove(t.data() + step.start + kOpen.size(), t.data() + step.start, length);
            std::memcpy(t.data() + step.start, kOpen.data(), kOpen.size());
            t.Truncate(t.size() + kOpen.size());
            auto& printed = numbering_->printed;
            // Instances are recorded when their text ends, so those nested in this value are the
            // last entries and the loop can stop at the first that starts earlier. Their positions
            // move by the 12 bytes put in front of them; otherwise CompleteInto would place ids
            // inside other text.
            for (size_t i = printed.size(); i > 0 && printed[i - 1].start >= step.start; --i) {
                printed[i - 1].start += kOpen.size();
                printed[i - 1].end += kOpen.size();
            }
            t.Put(',');
        }
        t.Put("\"$type\":", 8);
        Quote(t, runtime.FullName());
        t.Put('}');
    }
    // The text range is recorded even though nothing may refer to this instance yet, because a
    // later "$ref" can still make its id necessary.
    if (step.number >= 0) numbering_->printed.push_back({step.number, step.start, t.size()});
}

// Handles types without a printer of their own. A type that has just a write codec builds a Value
// first, which is then printed; an enum is printed as WriteEnum would write it.
bool Writer::PrintContent(const TypeInfo& runtime, const void* instance) {
    if (runtime.write) {
        int numbered = next_;
        Value v;
        bool ok = runtime.write(*this, runtime, instance, v);
        return PrintWritten(ok, v, numbered);
    }
    if (runtime.Kind() == TypeKind::Enum) {
        int64_t v = LoadEnum(runtime, instance);
        if (!runtime.IsFlags()) {
            if (const EnumMember* m = runtime.FindEnumValue(v)) Quote(*text_, m->name);
            else detail::PrintInt(*text_, v);
        } else {
            Quote(*text_, EnumText(runtime, v));
        }
        return true;
    }
    Error("Unhandled primitive type " + runtime.FullName());
    return false;
}

// The printing twin of Write, with the same order of checks, so that text printed directly matches
// text made through the tree.
bool Writer::Print(const void* instance, const TypeInfo& runtime, const TypeInfo& declared, const void* identity) {
    Step step;
    if (!BeginPrint(runtime, declared, identity, step)) return step.ok;
    bool ok;
    if (runtime.print) ok = runtime.print(*this, runtime, instance);
    else if (!runtime.write && (runtime.Kind() == TypeKind::Class || runtime.Kind() == TypeKind::Struct))
        ok = PrintMembers(*this, runtime, instance);
    else ok = PrintContent(runtime, instance);
    depth_ -= step.levels;
    if (!ok) {
        // A codec may have printed part of the value before it failed, so everything since its
        // start is removed, including the ranges recorded for instances inside it.
        Drop(step.start);
        return false;
    }
    if (step.annotate || step.number >= 0) EndPrint(runtime, step);
    return true;
}

bool Writer::PrintWritten(bool ok, const Value& value, int numbered) {
    // Instances numbered while a codec built a Value have their place in that tree, not in the
    // text, so CompleteInto could not give them an "$id". The whole print is given up, and
    // SerializeInstanceTo starts again through a tree.
    if (next_ != numbered) throw CannotPrint();
    if (!ok) return false;
    PrintValue(value, *text_);
    return true;
}

void Writer::Drop(size_t mark) {
    // Ranges that start at or after the mark are dropped with the text. They point into characters
    // that no longer exist or will soon belong to another value.
    text_->Truncate(mark);
    auto& printed = numbering_->printed;
    while (!printed.empty() && printed.back().start >= mark) printed.pop_back();
}

// Copies the finished text to out and adds "$id" to each instance that something refers to. This
// has to wait until printing is over, because the last value printed may be the first to refer to
// an early one.
void Writer::CompleteInto(std::string& out) {
    const char* text = text_->data();
    // An object takes "$id" before its closing brace; any other value is wrapped first.
    enum : uint8_t { kInObject, kInEmptyObject, kOpen, kClose };
    auto& inserts = numbering_->inserts;
    inserts.clear();
    bool sorted = true;
    for (const Numbering::Printed& p : numbering_->printed) {
        if (!numbering_->referenced[static_cast<size_t>(p.number)]) continue;
        if (text[p.start] == '{') {
            // The insertion point is just before the closing brace. A text of length 2 is "{}",
            // which takes the id without a leading comma.
            inserts.push_back({p.end - 1, p.number, p.end - p.start == 2 ? kInEmptyObject : kInObject});
        } else {
            sorted = sorted && (inserts.empty() || inserts.back().at <= p.start);
            // A value that is not an object gets two insertions. For instance 3 printed as [1,2],
            // the opening one and the closing one together give {"$content":[1,2],"$id":"3"}.
            inserts.push_back({p.start, p.number, kOpen});
            inserts.push_back({p.end, p.number, kClose});
        }
    }
    out.clear();
    // With nothing referenced twice, the usual case for plain records, the text is copied as it
    // stands.
    if (inserts.empty()) {
        out.append(text, text_->size());
        return;
    }
    // Texts end in the order printed; only an opening wrapper can come before one printed earlier.
    if (!sorted)
        std::stable_sort(inserts.begin(), inserts.end(),
                         [](const Numbering::Insert& a, const Numbering::Insert& b) { return a.at < b.at; });
    out.reserve(text_->size() + inserts.size() * 20);
    size_t from = 0;
    char number[24];
    for (const Numbering::Insert& i : inserts) {
        // Each pass copies the text since the last insertion and then adds the new piece. This
        // needs the positions in rising order, hence the sort above.
        out.append(text + from, i.at - from);
        from = i.at;
        if (i.form == kOpen) {
            out.append("{\"$content\":", 12);
            continue;
        }
        size_t n = static_cast<size_t>(std::to_chars(number, number + sizeof number, i.number).ptr - number);
        out.append(i.form == kInEmptyObject ? "\"$id\":\"" : ",\"$id\":\"", i.form == kInEmptyObject ? 7 : 8);
        out.append(number, n);
        out.append(i.form == kClose ? "\"}" : "\"", i.form == kClose ? 2 : 1);
    }
    out.append(text + from, text_->size() - from);
}

// Adds "$id" to the values that were referred to, for the tree form of the output. It must run
// after the whole graph has been written and before the document is printed or read.
void Writer::Finish() {
    const std::vector<Value*>& slots = numbering_->slots;
    for (size_t n = 0; n < slots.size(); ++n) {
        Value* slot = slots[n];
        // A slot is null when its instance was numbered but End was never reached for it, as
        // happens when its content could not be written.
        if (!numbering_->referenced[n] || !slot) continue;
        if (!slot->IsObject()) {
            Value wrapper = doc_.Object(2);
            doc_.AddRef(wrapper, "$content", *slot);
            *slot = wrapper;
        }
        doc_.AddRef(*slot, "$id", doc_.String(std::to_string(n)));
    }
}

// ---------------------------------------------------------------------------------------------
// Reader

namespace {
// Key tests against fixed names, compiled to a length test and a few loads.
template <size_t N>
bool KeyIs(std::string_view key, const char (&name)[N]) {
    // N counts the literal's closing zero byte, so the name itself has N - 1 characters.
    return key.size() == N - 1 && std::memcmp(key.data(), name, N - 1) == 0;
}
template <size_t N>
const Value* FindKey(std::span<const Member> members, const char (&name)[N]) {
    for (const Member& m : members)
        if (KeyIs(m.Key(), name)) return &m.value;
    return nullptr;
}
}  // namespace

// Borrows the thread's store of read instances unless another reader is using it. A nested reader
// needs its own, since the same id can stand for different instances in two documents.
Reader::Reader(uint32_t depthLimit) : depthLimit_(depthLimit) {
    thread_local Instances kept;
    instances_ = kept.inUse ? &own_ : &kept;
    instances_->inUse = true;
}

Reader::~Reader() {
    // Clearing drops the boxes held for "$ref", so instances that nothing else holds are not kept
    // alive between documents.
    instances_->Clear();
    instances_->inUse = false;
}

void Reader::Instances::Clear() {
    // A huge graph's store is not kept for the small ones that follow.
    constexpr size_t kKeep = size_t(1) << 20;
    if (numbered.capacity() > kKeep) std::vector<Box>().swap(numbered);
    else numbered.clear();
    others.clear();
}

// Separates a value from its annotations: afterwards content is what to read, and type, id and ref
// point to the annotation values or are null. Nothing is checked or looked up here, so the callers
// decide what a bad annotation means.
Reader::Annotated Reader::Unwrap(const Value& in) {
    Annotated a{&in};
    // The older forms: {"Type","Data"}, {"SourceId","Data"}, {"ReferenceId"}.
    for (;;) {
        // The older wrappers can be nested, such as "Type" around "SourceId", so peeling goes on
        // until neither form matches. The member count must be exactly two, which lets an ordinary
        // object with a "Data" key among others through untouched.
        auto ms = a.content->Members();
        if (ms.size() == 2) {
            const Value* data = FindKey(ms, "Data");
            if (data) {
                if (const Value* type = FindKey(ms, "Type")) {
                    a.type = type;
                    a.content = data;
                    continue;
                }
                if (const Value* id = FindKey(ms, "SourceId")) {
                    a.id = id;
                    a.content = data;
                    continue;
                }
            }
        } else if (ms.size() == 1 && KeyIs(ms[0].Key(), "ReferenceId")) {
            a.ref = &ms[0].value;
            return a;
        }
        break;
    }
    const Value* content = nullptr;
    for (const Member& m : a.content->Members()) {
        // Only keys of an annotation's length are looked at: the others' text stays untouched.
        if (m.keySize != 3 && m.keySize != 4 && m.keySize != 5 && m.keySize != 8) continue;
        std::string_view k = m.Key();
        if (k[0] != '$') continue;
        if (KeyIs(k, "$type")) a.type = &m.value;
        else if (KeyIs(k, "$id")) a.id = &m.value;
        else if (KeyIs(k, "$ref")) a.ref = &m.value;
        else if (KeyIs(k, "$content")) content = &m.value;
    }
    // Applied after the loop, which walks the members of a.content. Without a "$content" key the
    // object is its own content, and its annotation keys are ignored later because they match no
    // member.
    if (content) a.content = content;
    return a;
}

// Turns a "$type" value into a registered type. On null the error has already been reported, so
// callers just give up on the value.
const TypeInfo* Reader::Named(const Value& typeName) {
    EnsureBuiltins();
    if (!typeName.IsString()) {
        Error("\"$type\" must be a string but is " + Excerpt(typeName));
        return nullptr;
    }
    const TypeInfo* t = TypeRegistry::FindByName(typeName.AsString());
    if (!t) Error("Unable to locate specified type \"" + std::string(typeName.AsString()) + "\"");
    return t;
}

// Stores an instance under its id for later "$ref" lookups. The first definition of an id is kept
// and a second one is reported and refused.
bool Reader::Register(const Value& id, const Box& instance) {
    int64_t n;
    if (!ParseId(id, n)) {
        Error("Bad \"$id\" " + Excerpt(id));
        return false;
    }
    // Ids a little past the highest so far grow the vector; far ones (damaged text) use the map.
    std::vector<Box>& byNumber = instances_->numbered;
    std::unordered_map<int64_t, Box>& others = instances_->others;
    // With 10 entries held, id 4105 still goes into the vector and id 5000 into the map. This
    // bounds how much memory a single large id can claim. The first test keeps negative ids out of
    // the vector.
    bool numbered = n >= 0 && static_cast<uint64_t>(n) < byNumber.size() + 4096;
    // Both stores are checked, because an id put into the map early can fall within the vector's
    // range after the vector has grown. A null Box in the vector is a gap left by resize and
    // counts as free.
    bool taken = (numbered && static_cast<size_t>(n) < byNumber.size() && !byNumber[static_cast<size_t>(n)].IsNull()) ||
                 (!others.empty() && others.count(n));
    if (taken) {
        Error("\"$id\" " + std::to_string(n) + " is defined more than once; the first definition stands");
        return false;
    }
    if (numbered) {
        if (static_cast<size_t>(n) >= byNumber.size()) byNumber.resize(static_cast<size_t>(n) + 1);
        byNumber[static_cast<size_t>(n)] = instance;
    } else {
        others.emplace(n, instance);
    }
    return true;
}

// Finds the instance for a "$ref". The result may point into the vector, which a later Register
// can reallocate, so callers copy the Box or use it before reading on.
const Box* Reader::Lookup(const Value& ref, const TypeInfo* declared) {
    int64_t n;
    if (!ParseId(ref, n)) {
        Error("Bad \"$ref\" " + Excerpt(ref));
        return nullptr;
    }
    std::vector<Box>& byNumber = instances_->numbered;
    if (n >= 0 && static_cast<uint64_t>(n) < byNumber.size() && !byNumber[static_cast<size_t>(n)].IsNull())
        return &byNumber[static_cast<size_t>(n)];
    auto it = instances_->others.find(n);
    if (it != instances_->others.end()) return &it->second;
    // With a declared type, an instance whose text comes later can be created now. Passing null
    // turns this off, as ReadInPlace needs because it copies the instance and a copy of an
    // unfilled one would be of no use.
    if (declared)
        if (const Box* made = MakeAhead(n, *declared)) return made;
    Error("No instance with \"$id\" " + std::to_string(n) + " has been read before its \"$ref\"");
    return nullptr;
}

// Creates and registers an empty instance for an id whose text has not been read yet. It gives
// null when no such text exists or its type cannot be settled, and Lookup then reports the missing
// id.
const Box* Reader::MakeAhead(int64_t id, const TypeInfo& declared) {
    if (!root_) return nullptr;
    // The index is built at the first forward reference and kept for the rest of the document, so
    // documents without one do not pay for the walk.
    if (!indexed_) {
        indexed_ = true;
        // Every object of the document, without recursion: text may nest as deep as the parser allows.
        std::vector<const Value*> todo{root_};
        while (!todo.empty()) {
            const Value* v = todo.back();
            todo.pop_back();
            if (v->IsObject()) {
                Annotated a = Unwrap(*v);
                int64_t n;
                // emplace keeps the first entry for an id. Containers are taken from the list
                // before what they hold, so a wrapper wins over an inner object that Unwrap
                // resolves to the same id.
                if (a.id && ParseId(*a.id, n)) idText_.emplace(n, v);  // the outermost form of an id
                for (const Member& m : v->Members()) todo.push_back(&m.value);
            } else if (v->IsArray()) {
                for (const Value& e : v->Items()) todo.push_back(&e);
            }
        }
    }
    auto at = idText_.find(id);
    if (at == idText_.end()) return nullptr;
    Annotated a = Unwrap(*at->second);
    const TypeInfo* type = &declared;
    if (a.type) {
        const TypeInfo* named = Named(*a.type);
        if (!named || !CanHold(declared, *named)) return nullptr;
        type = named;
    } else if (declared.AdmitsDerived()) {
        // Without "$type" the instance is of its own slot's type, which may derive from this one.
        return nullptr;
    }
    if (type->Kind() == TypeKind::AnyObject || !type->create || a.content->IsNull()) return nullptr;
    Box instance(type->create(), type);
    if (!Register(*a.id, instance)) return nullptr;
    // The key is the address of the text's Value. TakeAhead finds the instance by that address
    // when reading reaches the text, so the tree must not change while the reader is at work.
    ahead_.emplace(at->second, instance);
    return Lookup(*a.id, nullptr);
}

// Hands over the instance made for this text, if there is one, and forgets it, so FinishAhead does
// not fill it a second time.
bool Reader::TakeAhead(const Value& in, Box& instance, const TypeInfo*& type) {
    auto it = ahead_.find(&in);
    if (it == ahead_.end()) return false;
    instance = std::move(it->second);
    type = instance.Type();
    ahead_.erase(it);
    return true;
}

// Fills the instances made ahead whose text was not read into any slot, for example because it
// stood under a key no member has. It must run after the main read, which takes the other entries
// out through TakeAhead.
void Reader::FinishAhead() {
    // Filling one may make others ahead; each is filled once.
    while (!ahead_.empty()) {
        auto it = ahead_.begin();
        const Value* text = it->first;
        // The entry is moved out and erased before Convert runs, because Convert may add or remove
        // entries in the same map and would make the iterator invalid.
        Box instance = std::move(it->second);
        ahead_.erase(it);
        Convert(*instance.Type(), *Unwrap(*text).content, instance.Get());
    }
}

// As for the writer, the recursive frames stay small (see Writer::Begin).
// Every nested read passes here, so this is where the depth is counted.
bool Reader::Convert(const TypeInfo& type, const Value& in, void* instance) {
    if (depth_ >= depthLimit_) [[unlikely]]
        return RefuseTooDeep();
    ++depth_;
    bool ok;
    if (type.read) ok = type.read(*this, type, in, instance);
    else if (type.Kind() == TypeKind::Class || type.Kind() == TypeKind::Struct) ok = ReadMembers(*this, type, in, instance);
    else ok = ConvertOther(type, in, instance);
    // Back at the outermost value the flag is reset, so the next value read from this reader can
    // report its own depth error.
    if (--depth_ == 0) tooDeepReported_ = false;
    return ok;
}

bool Reader::RefuseNotFinite(const Value& in) {
    ++notFinite_;
    Error("Not a finite number: " + Excerpt(in) + "; left as it was");
    return false;
}

bool Reader::RefuseTooDeep() {
    // One message per value read: siblings at the limit are refused too.
    if (!tooDeepReported_) Error("Value nested deeper than " + std::to_string(depthLimit_) + " levels; left as it was");
    tooDeepReported_ = true;
    return false;
}

bool Reader::ConvertOther(const TypeInfo& type, const Value& in, void* instance) {
    if (type.Kind() == TypeKind::Enum) return ReadEnum(*this, type, in, instance);
    Error("Unhandled primitive type " + type.FullName());
    return false;
}

// Handles everything about an in-place value except its content. It returns 1 when the value is
// done, 0 when it failed, and -1 when content, and id if there is one, are set and the caller must
// still read. Keeping this apart holds the recursive ReadInPlace frame small.
int Reader::PrepareInPlace(const Value& in, const TypeInfo& declared, void* instance, const Value*& content,
                           const Value*& id) {
    Annotated a = Unwrap(in);
    if (a.ref) {
        // A value held in place cannot be shared: it takes a copy of the instance.
        const Box* found = Lookup(*a.ref, nullptr);
        if (!found) return 0;
        // The stored instance may be of another type than the target, so it is cast to the
        // declared type first. A failed cast or a type without assign is reported, and the target
        // stays as it was.
        void* source = found->IsNull() ? nullptr : found->Type()->CastTo(found->Get(), declared);
        if (!source || !declared.assign) {
            Error("Cannot copy the instance of \"$ref\" into a value of type " + declared.FullName());
            return 0;
        }
        declared.assign(instance, source);
        return 1;
    }
    if (a.type) {
        const TypeInfo* named = Named(*a.type);
        if (!named) return 0;
        // A value in place has a fixed type, so a different "$type" cannot be followed. It is
        // reported and the content is still read as the declared type.
        if (named != &declared && named->FullName() != declared.FullName())
            Error("Ignoring type specifier; a field/property of type " + declared.FullName() +
                  " cannot hold an instance of " + named->FullName());
    }
    if (a.content->IsNull()) {
        if (declared.reset) declared.reset(instance);
        return 1;
    }
    content = a.content;
    id = a.id;
    return -1;
}

// The registered Box needs an instance it can own, which a value inside another object is not. It
// therefore gets a copy of the value as read, and later changes to the original do not show in it.
void Reader::RegisterCopy(const Value& id, const TypeInfo& declared, const void* instance) {
    Box copy(declared.create(), &declared);
    declared.assign(copy.Get(), instance);
    Register(id, copy);
}

bool Reader::ReadInPlace(const Value& in, const TypeInfo& declared, void* instance) {
    // Only objects can carry annotations, so scalars, arrays and null skip the unwrapping.
    if (!in.IsObject()) {
        if (in.IsNull()) {
            if (declared.reset) declared.reset(instance);
            return true;
        }
        return Convert(declared, in, instance);
    }
    const Value* content = nullptr;
    const Value* id = nullptr;
    if (int done = PrepareInPlace(in, declared, instance, content, id); done >= 0) return done == 1;
    bool ok = Convert(declared, *content, instance);
    // Registered after the content has been read, since the copy has to be complete. A "$ref"
    // inside the value to its own id is therefore not found.
    if (ok && id && declared.create && declared.assign) RegisterCopy(*id, declared, instance);
    return ok;
}

// Does the work for a boxed value up to its content, with the same results as PrepareInPlace: 1
// for done, 0 for failed, -1 when instance, type and content are set for the caller to fill.
int Reader::PrepareShared(const Value& in, const TypeInfo& declared, Box& current, Box& instance,
                          const TypeInfo*& type, const Value*& content) {
    Annotated a = Unwrap(in);
    if (a.ref) {
        const Box* found = Lookup(*a.ref, &declared);
        if (!found) return 0;
        if (!found->IsNull() && !CanHold(declared, *found->Type())) {
            Error("A field/property of type " + declared.FullName() + " cannot hold the instance of \"$ref\", a " +
                  found->Type()->FullName());
            return 0;
        }
        // Both slots now refer to the same instance. That instance may still be incomplete, in a
        // cycle or when made ahead, and is filled later.
        current = *found;
        return 1;
    }
    if (a.content->IsNull()) {
        current = Box();
        return 1;
    }
    // Made ahead for a reference that stood before this text: fill that instance.
    if (!ahead_.empty() && a.id && TakeAhead(in, instance, type)) {
        if (!CanHold(declared, *type)) {
            Error("A field/property of type " + declared.FullName() + " cannot hold the instance of \"$id\" " +
                  Excerpt(*a.id) + ", a " + type->FullName());
            return 0;
        }
        content = a.content;
        return -1;
    }
    type = &declared;
    if (a.type) {
        const TypeInfo* named = Named(*a.type);
        if (!named) return 0;
        if (CanHold(declared, *named))
            type = named;
        else
            Error("Ignoring type specifier; a field/property of type " + declared.FullName() +
                  " cannot hold an instance of " + named->FullName());
    }
    // An AnyObject slot says nothing about what to create, so without a usable "$type" the value
    // cannot be read.
    if (type->Kind() == TypeKind::AnyObject) {
        Error("An instance of System.Object needs \"$type\" to be read from " + Excerpt(*a.content));
        return 0;
    }
    // Reusing the present instance keeps other holders of it connected to the new values, and
    // members missing from the text keep what they had. This applies only if the type is exactly
    // the same.
    if (type->IsReference() && current.Type() == type) {
        instance = current;  // read into the instance already there
    } else {
        if (!type->create) {
            Error("Cannot create an instance of " + type->FullName());
            return 0;
        }
        instance = Box(type->create(), type);
    }
    // Registered before the content is read, so that a "$ref" inside the content can point back to
    // this instance. This is what makes cyclic graphs readable.
    if (a.id) Register(*a.id, instance);
    content = a.content;
    return -1;
}

bool Reader::ReadShared(const Value& in, const TypeInfo& declared, Box& current) {
    Box instance;
    const TypeInfo* type = nullptr;
    const Value* content = nullptr;
    if (int done = PrepareShared(in, declared, current, instance, type, content); done >= 0) return done == 1;
    if (!Convert(*type, *content, instance.Get())) return false;
    // The slot is replaced only after a successful read, so a value that fails leaves the old Box
    // in place.
    current = std::move(instance);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Built-in converters

namespace detail {

TypeInfo& Builtin(std::string name, std::type_index type, TypeKind kind) {
    TypeInfo& t = TypeRegistry::Register(std::move(name), type, nullptr);
    t.SetKind(kind);
    t.SetSealed(true);
    return t;
}

// Builds the name of a generic type from its definition and argument names. The definition D with
// arguments X and Y gives D[[X],[Y]]; the inner brackets keep commas within a qualified name apart
// from the separators.
std::string GenericName(std::string_view definition, std::initializer_list<const TypeInfo*> arguments) {
    std::string name(definition);
    name.push_back('[');
    bool first = true;
    for (const TypeInfo* a : arguments) {
        if (!first) name.push_back(',');
        first = false;
        name += "[" + a->QualifiedName() + "]";
    }
    name.push_back(']');
    return name;
}

namespace {
void ExpectedNumber(Reader& r, const Value& in) {
    r.Error(std::string("PrimitiveConverter expected number but got ") + KindName(in.kind()) + " in " + Excerpt(in));
}
void BadData(Reader& r, const Value& in) {
    r.Error("PrimitiveConverter: Bad data; expected bool, number, string, but got " + Excerpt(in));
}
}  // namespace

bool ReadBool(Reader& r, const Value& in, bool& out) {
    if (!in.IsBool()) {
        BadData(r, in);
        return false;
    }
    out = in.AsBool();
    return true;
}

// Reads an integer within the given limits. A fractional number is rounded first and tested
// afterwards, so with limits 0 to 255 the value 255.5 rounds to 256 and is refused. out is written
// on success only.
bool ReadInt64(Reader& r, const Value& in, int64_t min, int64_t max, int64_t& out) {
    int64_t v;
    if (in.IsInt()) {
        v = in.AsInt();
    } else if (in.IsDouble()) {
        if (!RoundToInt64(in.AsDouble(), v)) {
            r.Error("PrimitiveConverter: " + Excerpt(in) + " is out of range");
            return false;
        }
    } else {
        ExpectedNumber(r, in);
        return false;
    }
    if (v < min || v > max) {
        r.Error("PrimitiveConverter: " + Excerpt(in) + " is out of range");
        return false;
    }
    out = v;
    return true;
}

bool ReadUInt64(Reader& r, const Value& in, uint64_t& out) {
    if (in.IsInt() && in.AsInt() >= 0) {
        out = static_cast<uint64_t>(in.AsInt());
        return true;
    }
    // Values above the int64_t range can only arrive as doubles. They are accepted up to but not
    // including 2^64, and a NaN fails the first comparison.
    if (in.IsDouble()) {
        double d = std::nearbyint(in.AsDouble());
        if (d >= 0 && d < 18446744073709551616.0) {
            out = static_cast<uint64_t>(d);
            return true;
        }
    }
    if (in.IsNumber()) r.Error("PrimitiveConverter: " + Excerpt(in) + " is out of range");
    else ExpectedNumber(r, in);
    return false;
}

bool ReadDouble(Reader& r, const Value& in, double& out) {
    if (!in.IsNumber()) {
        ExpectedNumber(r, in);
        return false;
    }
    out = in.AsDouble();
    return true;
}

bool ReadChar(Reader& r, const Value& in, char16_t& out) {
    if (!in.IsString()) {
        BadData(r, in);
        return false;
    }
    std::u16string units = ToUtf16(in.AsString());
    // The count is in UTF-16 units, so an empty string is refused and so is one character beyond
    // U+FFFF, which needs two units.
    if (units.size() != 1) {
        r.Error("PrimitiveConverter: a char needs a string of one character, not " + Excerpt(in));
        return false;
    }
    out = units[0];
    return true;
}

bool WriteUInt64(Writer& w, uint64_t v, Value& out) {
    // Value::Int holds a signed 64-bit number, so larger values would turn negative. They are
    // reported and left out; PrintUInt64 applies the same limit to keep both routes equal.
    if (v > uint64_t(std::numeric_limits<int64_t>::max())) {
        w.Error("Value " + std::to_string(v) + " is beyond the text's 64-bit integers");
        return false;
    }
    out = Value::Int(static_cast<int64_t>(v));
    return true;
}

Value CharValue(Document& doc, char16_t c) {
    std::string s;
    AppendUtf8(s, c);
    return doc.String(s);
}

bool PrintUInt64(Writer& w, uint64_t v) {
    if (v > uint64_t(std::numeric_limits<int64_t>::max())) {
        w.Error("Value " + std::to_string(v) + " is beyond the text's 64-bit integers");
        return false;
    }
    PrintInt(w.text(), static_cast<int64_t>(v));
    return true;
}

void PrintChar(TextSink& out, char16_t c) {
    std::string s;
    AppendUtf8(s, c);
    Quote(out, s);
}

void PrintDouble(TextSink& out, double d) {
    char* w = out.Room(40);
    out.Advance(w + FormatDouble(d, w));
}

void PrintFloat(TextSink& out, float f) {
    char* w = out.Room(40);
    out.Advance(w + FormatFloat(f, w));
}

void PrintInt(TextSink& out, int64_t v) {
    // The longest int64_t, -9223372036854775808, has 20 characters, so to_chars cannot run out of
    // room here.
    char* w = out.Room(24);
    out.Advance(std::to_chars(w, w + 24, v).ptr);
}

bool PrintString(Writer& w, const TypeInfo&, const void* p) {
    Quote(w.text(), *static_cast<const std::string*>(p));
    return true;
}

// p points to the member, which is itself a pointer to a TypeInfo, hence the double indirection. A
// null pointer is printed as null, as WriteTypeObject also does.
bool PrintTypeObject(Writer& w, const TypeInfo&, const void* p) {
    const TypeInfo* t = *static_cast<const TypeInfo* const*>(p);
    if (!t) w.text().Put("null", 4);
    else Quote(w.text(), t->FullName());
    return true;
}

bool WriteString(Writer& w, const TypeInfo&, const void* p, Value& out) {
    out = w.doc().String(*static_cast<const std::string*>(p));
    return true;
}

bool ReadString(Reader& r, const TypeInfo&, const Value& in, void* p) {
    if (!in.IsString()) {
        BadData(r, in);
        return false;
    }
    static_cast<std::string*>(p)->assign(in.AsString());
    return true;
}

bool WriteTypeObject(Writer& w, const TypeInfo&, const void* p, Value& out) {
    const TypeInfo* t = *static_cast<const TypeInfo* const*>(p);
    if (!t) {
        out = Value();
        return true;
    }
    out = Value::StringRef(t->FullName());
    (void)w;
    return true;
}

bool ReadTypeObject(Reader& r, const TypeInfo&, const Value& in, void* p) {
    if (!in.IsString()) {
        r.Error("TypeConverter expected a type name but got " + Excerpt(in));
        return false;
    }
    // The name may be that of a built-in type no code has used so far, which FindByName finds only
    // after registration.
    EnsureBuiltins();
    const TypeInfo* t = TypeRegistry::FindByName(in.AsString());
    if (!t) {
        r.Error("Unable to find type: \"" + std::string(in.AsString()) + "\"");
        return false;
    }
    *static_cast<const TypeInfo**>(p) = t;
    return true;
}

bool ExpectArray(Reader& r, const TypeInfo& type, const Value& in) {
    if (in.IsArray()) return true;
    r.Error(type.FullName() + " expected an array but got " + Excerpt(in));
    return false;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Entry points

void WriteDocument(Document& doc, const void* instance, const TypeInfo& runtime, const TypeInfo& declared,
                   const void* identity, std::vector<std::string>* messages) {
    auto run = [&](uint32_t limit, bool throwWhenTooDeep) {
        // Each attempt starts from an empty document, since the shallow attempt may have left half
        // a tree behind when it threw.
        doc.Clear();
        Writer w(doc, limit, throwWhenTooDeep);
        // If the root itself cannot be written, the document becomes null and the reason is in the
        // messages.
        if (!w.Write(instance, runtime, declared, identity, doc.Root())) doc.Root() = Value();
        w.Finish();
        // Copied only when an attempt reaches its end, so an abandoned shallow attempt does not
        // add messages that the second one repeats.
        if (messages) messages->insert(messages->end(), w.Messages().begin(), w.Messages().end());
    };
    try {
        // Most documents are shallow, so the first attempt runs right here without finding out the
        // depth beforehand. Its cost is wasted only for deep graphs.
        run(kShallowDepth, true);
    } catch (const TooDeep&) {
        RunOnLargeStack(kMaxDepth, [&] { run(kMaxDepth, false); });
    }
}

namespace {

// The text buffer kept per thread for the next call; a call made while it is in use (a codec
// printing text of its own) gets a new one.
class KeptText {
public:
    KeptText() {
        thread_local Slot slot;
        slot_ = &slot;
        // The flag is read before it is set below. In a nested call it is already true, so own_ is
        // used and the outer call's text is not overwritten.
        buffer_ = slot.inUse ? &own_ : &slot.buffer;
        slot.inUse = true;
    }
    ~KeptText() {
        if (buffer_ != &slot_->buffer) return;
        // A huge text's memory is not kept for the small ones that follow.
        constexpr size_t kKeep = size_t(8) << 20;
        // Swapping with an empty vector releases the memory, which clear would not do.
        if (slot_->buffer.size() > kKeep) std::vector<char>().swap(slot_->buffer);
        slot_->inUse = false;
    }
    KeptText(const KeptText&) = delete;
    KeptText& operator=(const KeptText&) = delete;
    std::vector<char>& buffer() { return *buffer_; }

private:
    struct Slot {
        std::vector<char> buffer;
        bool inUse = false;
    };
    Slot* slot_;
    std::vector<char> own_;
    std::vector<char>* buffer_;
};

// Prints the text WriteDocument and the printer would make, with no tree in between; false,
// with nothing done, when a codec that only writes values numbered instances in its value.
bool PrintDocument(Document& doc, std::string& out, const void* instance, const TypeInfo& runtime,
                   const TypeInfo& declared, const void* identity, std::vector<std::string>* messages) {
    KeptText kept;
    auto run = [&](uint32_t limit, bool throwWhenTooDeep) {
        doc.Clear();
        TextSink text(kept.buffer());
        Writer w(doc, text, limit, throwWhenTooDeep);
        if (!w.Print(instance, runtime, declared, identity)) text.Put("null", 4);
        // Runs while w still holds the recorded ranges, since the writer's destructor clears them.
        w.CompleteInto(out);
        if (messages) messages->insert(messages->end(), w.Messages().begin(), w.Messages().end());
    };
    try {
        // CannotPrint can come from either attempt, also from the large stack, which passes
        // exceptions on to this thread. That is why the outer handler encloses both.
        try {
            run(kShallowDepth, true);
        } catch (const TooDeep&) {
            RunOnLargeStack(kMaxDepth, [&] { run(kMaxDepth, false); });
        }
    } catch (const CannotPrint&) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace

std::string SerializeInstance(const void* instance, const TypeInfo* runtime, const void* identity,
                              std::vector<std::string>* messages) {
    std::string text;
    SerializeInstanceTo(text, instance, runtime, identity, messages);
    return text;
}

void SerializeInstanceTo(std::string& out, const void* instance, const TypeInfo* runtime, const void* identity,
                         std::vector<std::string>* messages) {
    out.clear();
    // A missing instance or type is written as null and does not count as an error.
    if (!instance || !runtime) {
        out = "null";
        return;
    }
    KeptDocument kept;
    // The declared type is Box, the same one Deserialize reads the root with, so both sides agree
    // on when a "$type" is needed. If printing is not possible the tree route below produces the
    // text instead.
    if (PrintDocument(kept.doc(), out, instance, *runtime, TypeOf<Box>(), identity, messages)) return;
    WriteDocument(kept.doc(), instance, *runtime, TypeOf<Box>(), identity, messages);
    PrintTo(kept.doc().Root(), out);
}

void ReadText(std::string_view text, const std::function<void(Reader&, const Value&)>& read,
              std::vector<std::string>* messages) {
    KeptDocument kept;
    Document& doc = kept.doc();
    // The tree is dropped before this returns, while the caller still holds the text.
    ParseReferring(doc, text);
    auto run = [&] {
        Reader r(kMaxDepth);
        r.SetDocument(&doc.Root());
        read(r, doc.Root());
        // Instances made ahead are completed before the messages are copied, so errors found while
        // filling them are reported too.
        r.FinishAhead();
        if (messages) messages->insert(messages->end(), r.Messages().begin(), r.Messages().end());
    };
    // The parsed tree already knows its depth, so the stack is chosen beforehand. Unlike writing,
    // reading is not tried twice, which matters because the callback changes the caller's objects.
    if (doc.MaxDepth() <= kShallowDepth) run();
    else RunOnLargeStack(doc.MaxDepth(), run);
}

Box Deserialize(std::string_view text, std::vector<std::string>* messages) {
    Box result;
    ReadText(text, [&](Reader& r, const Value& root) { r.ReadShared(root, TypeOf<Box>(), result); }, messages);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Conversions

Scalar ScalarOf(const Box& value) {
    // Starts as the kind a default Scalar has and is returned that way for an empty box, for types
    // that are not scalars, and when the codec fails. The conversions below refuse kinds they do
    // not list.
    Scalar s;
    const TypeInfo* t = value.Type();
    if (!t) return s;
    if (t->Kind() == TypeKind::Enum) {
        s.kind = Scalar::Int;
        s.isEnum = true;
        s.i = LoadEnum(*t, value.Get());
        // An enum keeps its number and its text: ScalarToInt64 uses the first and ScalarToString
        // the second.
        s.s = EnumText(*t, s.i);
        return s;
    }
    if (t->Kind() != TypeKind::Primitive && t->Kind() != TypeKind::String) return s;
    if (t == &TypeOf<char16_t>()) {
        s.kind = Scalar::Char;
        s.c = *static_cast<const char16_t*>(value.Get());
        return s;
    }
    if (t == &TypeOf<float>()) {
        s.kind = Scalar::Double;
        s.d = FloatToStoredDouble(*static_cast<const float*>(value.Get()));
        return s;
    }
    // The remaining primitives and strings are run through their own write codec, and the
    // resulting JSON kind picks the scalar kind. Each primitive thus needs no branch of its own
    // here.
    Document doc;
    Writer w(doc, 4, false);
    Value v;
    if (!t->write || !t->write(w, *t, value.Get(), v)) return s;
    switch (v.kind()) {
    case Kind::Bool: s.kind = Scalar::Bool; s.b = v.AsBool(); break;
    case Kind::Int: s.kind = Scalar::Int; s.i = v.AsInt(); break;
    case Kind::Double: s.kind = Scalar::Double; s.d = v.AsDouble(); break;
    case Kind::String: s.kind = Scalar::String; s.s.assign(v.AsString()); break;
    default: break;
    }
    return s;
}

// Numbers are true when they are not zero. Strings must be "true" or "false" in any letter case,
// with blanks around them allowed; "1" is refused, and so is a Char.
bool ScalarToBool(const Scalar& s, bool& out) {
    switch (s.kind) {
    case Scalar::Bool: out = s.b; return true;
    case Scalar::Int: out = s.i != 0; return true;
    case Scalar::Double: out = s.d != 0; return true;
    case Scalar::String: {
        std::string_view t = Trim(s.s);
        if (EqualsIgnoreCase(t, "true")) out = true;
        else if (EqualsIgnoreCase(t, "false")) out = false;
        else return false;
        return true;
    }
    default: return false;
    }
}

bool ScalarToInt64(const Scalar& s, int64_t min, int64_t max, int64_t& out) {
    int64_t v = 0;
    switch (s.kind) {
    case Scalar::Bool: v = s.b; break;
    case Scalar::Int: v = s.i; break;
    case Scalar::Char: v = s.c; break;
    case Scalar::Double:
        if (!RoundToInt64(s.d, v)) return false;
        break;
    case Scalar::String: {
        std::string_view t = Trim(s.s);
        // from_chars does not accept a leading plus sign, so it is removed first.
        if (!t.empty() && t[0] == '+') t.remove_prefix(1);
        auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        // The whole trimmed text has to be a number: "12 kg" stops early and fails, and so does a
        // number too large for int64_t.
        if (ec != std::errc() || ptr != t.data() + t.size() || t.empty()) return false;
        break;
    }
    default: return false;
    }
    if (v < min || v > max) return false;
    out = v;
    return true;
}

bool ScalarToUInt64(const Scalar& s, uint64_t& out) {
    // Strings are parsed as unsigned directly, so that values above the int64_t maximum are
    // accepted. Bool, Int and Char go through ScalarToInt64 with a minimum of 0.
    if (s.kind == Scalar::String) {
        std::string_view t = Trim(s.s);
        if (!t.empty() && t[0] == '+') t.remove_prefix(1);
        auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
        return ec == std::errc() && ptr == t.data() + t.size() && !t.empty();
    }
    if (s.kind == Scalar::Double) {
        double d = std::nearbyint(s.d);
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // refused as well.
        if (!(d >= 0 && d < 18446744073709551616.0)) return false;
        out = static_cast<uint64_t>(d);
        return true;
    }
    int64_t v;
    if (!ScalarToInt64(s, 0, std::numeric_limits<int64_t>::max(), v)) return false;
    out = static_cast<uint64_t>(v);
    return true;
}

bool ScalarToDouble(const Scalar& s, double& out) {
    switch (s.kind) {
    case Scalar::Bool: out = s.b; return true;
    case Scalar::Int: out = static_cast<double>(s.i); return true;
    case Scalar::Double: out = s.d; return true;
    case Scalar::String: {
        std::string_view t = Trim(s.s);
        if (t == "Infinity") { out = std::numeric_limits<double>::infinity(); return true; }
        if (t == "-Infinity") { out = -std::numeric_limits<double>::infinity(); return true; }
        if (t == "NaN") { out = std::numeric_limits<double>::quiet_NaN(); return true; }
        if (!t.empty() && t[0] == '+') t.remove_prefix(1);
        // from_chars would also accept words such as "inf" and "nan". This filter leaves the three
        // exact spellings above as the only non-finite forms.
        for (char c : t)
            if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return false;
        auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
        return ec == std::errc() && ptr == t.data() + t.size() && !t.empty();
    }
    default: return false;
    }
}

bool ScalarToString(const Scalar& s, std::string& out) {
    switch (s.kind) {
    case Scalar::Bool: out = s.b ? "True" : "False"; return true;
    case Scalar::Int: out = s.isEnum ? s.s : std::to_string(s.i); return true;
    case Scalar::Double: {
        out = FormatDouble(s.d);
        // A whole number drops its decimal part here, so a text of "3.0" becomes "3".
        if (out.size() > 2 && out.compare(out.size() - 2, 2, ".0") == 0) out.resize(out.size() - 2);
        return true;
    }
    case Scalar::String: out = s.s; return true;
    case Scalar::Char: out = FromUtf16(std::u16string_view(&s.c, 1)); return true;
    default: return false;
    }
}

bool ScalarToChar(const Scalar& s, char16_t& out) {
    switch (s.kind) {
    case Scalar::Char: out = s.c; return true;
    case Scalar::Int:
        // An enum is refused although it is held as an Int, and other numbers must fit in one
        // UTF-16 unit.
        if (s.isEnum || s.i < 0 || s.i > 0xFFFF) return false;
        out = static_cast<char16_t>(s.i);
        return true;
    case Scalar::String: {
        std::u16string u = ToUtf16(s.s);
        if (u.size() != 1) return false;
        out = u[0];
        return true;
    }
    default: return false;
    }
}

// Converts a value by writing it to a temporary tree and letting read build the target from it.
// The box must not be empty, because its type is dereferenced at once.
bool ConvertThroughTree(const Box& value, const std::function<bool(Reader&, const Value&)>& read) {
    const TypeInfo& t = *value.Type();
    bool ok = false;
    // Reading nests as deep as the tree written, so a tree that fits the caller's stack is read
    // there, and a deeper one is written and read on a large stack like parsed text.
    auto convert = [&](uint32_t limit, bool throwWhenTooDeep) {
        Document doc;
        Writer w(doc, limit, throwWhenTooDeep);
        // The runtime type is passed as the declared one too, so the root gets no "$type" and can
        // be read as a different type.
        if (!w.Write(value.Get(), t, t, t.IsReference() ? value.Get() : nullptr, doc.Root())) doc.Root() = Value();
        w.Finish();
        Reader r(kMaxDepth);
        // Any message from the reader counts as failure, even when read itself returned true, so a
        // conversion that skipped a member is not taken as a success.
        ok = read(r, doc.Root()) && r.Messages().empty();
    };
    try {
        // If the graph is too deep, Write throws before read is called, so read runs once in total
        // even when the conversion is started again.
        convert(kShallowDepth, true);
    } catch (const TooDeep&) {
        RunOnLargeStack(kMaxDepth, [&] { convert(kMaxDepth, false); });
    }
    return ok;
}

}  // namespace platform::json
