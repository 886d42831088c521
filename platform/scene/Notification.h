#pragma once
// A notification a component raises, with two kinds of listener: handlers added from code, and
// calls set in scene data, each sending an operation by name to an object (`SendMessage`). A copy
// (Instantiate) takes the data's calls, retargeted inside the copied tree, and none of the handlers,
// which were added to the original at run time.
#include <string>
#include <vector>

#include "platform/core/Delegate.h"
#include "platform/core/TypeInfo.h"
#include "platform/scene/Ref.h"

namespace platform {

class GameObject;

struct ObjectCall {
    Ref<GameObject> target;
    std::string operation;
};
TypeInfo& DescribeType(TypeTag<ObjectCall>);

class Notification {
public:
    Notification() = default;
    Notification(const Notification& o) : calls(o.calls) {}
    Notification& operator=(const Notification& o) {
        if (this != &o) calls = o.calls;
        return *this;
    }

    std::vector<ObjectCall> calls;

    void Add(Event<>::Handler h) { handlers_.Add(std::move(h)); }
    void Remove(const Event<>::Handler& h) { handlers_.Remove(h); }
    // The handlers, then the calls, in their order; a call whose target is gone is skipped.
    void Invoke();

private:
    Event<> handlers_;
};
TypeInfo& DescribeType(TypeTag<Notification>);

}  // namespace platform
