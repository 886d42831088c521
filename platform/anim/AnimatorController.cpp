/*
 * Turns a controller asset, whose states, transitions and parameters refer to each other by name,
 * into tables of indices and hashes, and registers the asset's types with their fields.
 * AnimatorController::Compile first walks the authored machines to bind clips, hash blend
 * parameters and sort 1D trees. It then runs a LayerCompiler on each layer: AddMachine flattens
 * the machine tree into lists, and CompileTransitions resolves destinations against the finished
 * lists. The compiled entries point back into the authored layers, so an edit that moves machines,
 * states or transitions in memory needs another Compile. Names that do not resolve become problem
 * messages and do not stop the work.
 */
#include "platform/anim/AnimatorController.h"

#include <algorithm>
#include <functional>

#include "platform/core/Serializer.h"

namespace platform {

// The registered strings are written apart from the enumerators, here and in the descriptions
// below, so renaming an enumerator or a member leaves its registered name unchanged.
TypeInfo& DescribeType(TypeTag<AnimatorControllerParameterType>) {
    using E = AnimatorControllerParameterType;
    return TypeBuilder<E>("Platform.AnimatorControllerParameterType")
        .Value("Float", E::Float)
        .Value("Int", E::Int)
        .Value("Bool", E::Bool)
        .Value("Trigger", E::Trigger)
        .Info();
}
TypeInfo& DescribeType(TypeTag<AnimatorConditionMode>) {
    using E = AnimatorConditionMode;
    return TypeBuilder<E>("Platform.AnimatorConditionMode")
        .Value("If", E::If)
        .Value("IfNot", E::IfNot)
        .Value("Greater", E::Greater)
        .Value("Less", E::Less)
        .Value("Equals", E::Equals)
        .Value("NotEqual", E::NotEqual)
        .Info();
}
TypeInfo& DescribeType(TypeTag<TransitionInterruptionSource>) {
    using E = TransitionInterruptionSource;
    return TypeBuilder<E>("Platform.TransitionInterruptionSource")
        .Value("None", E::None)
        .Value("Source", E::Source)
        .Value("Destination", E::Destination)
        .Value("SourceThenDestination", E::SourceThenDestination)
        .Value("DestinationThenSource", E::DestinationThenSource)
        .Info();
}
TypeInfo& DescribeType(TypeTag<BlendTreeType>) {
    using E = BlendTreeType;
    return TypeBuilder<E>("Platform.BlendTreeType")
        .Value("Simple1D", E::Simple1D)
        .Value("SimpleDirectional2D", E::SimpleDirectional2D)
        .Value("FreeformDirectional2D", E::FreeformDirectional2D)
        .Value("FreeformCartesian2D", E::FreeformCartesian2D)
        .Value("Direct", E::Direct)
        .Info();
}
TypeInfo& DescribeType(TypeTag<AnimatorLayerBlendingMode>) {
    using E = AnimatorLayerBlendingMode;
    return TypeBuilder<E>("Platform.AnimatorLayerBlendingMode").Value("Override", E::Override).Value("Additive", E::Additive).Info();
}
// Registers the type name alone, with no fields.
TypeInfo& DescribeType(TypeTag<StateBehaviour>) {
    return TypeBuilder<StateBehaviour>("Platform.StateBehaviour").Info();
}

// All three defaults are registered whatever the parameter's type.
TypeInfo& DescribeType(TypeTag<AnimatorControllerParameter>) {
    using T = AnimatorControllerParameter;
    return TypeBuilder<T>("Platform.AnimatorControllerParameter")
        .Field("name", &T::name)
        .Field("type", &T::type)
        .Field("defaultFloat", &T::defaultFloat)
        .Field("defaultInt", &T::defaultInt)
        .Field("defaultBool", &T::defaultBool)
        .Info();
}
TypeInfo& DescribeType(TypeTag<AnimatorCondition>) {
    using T = AnimatorCondition;
    return TypeBuilder<T>("Platform.AnimatorCondition")
        .Field("mode", &T::mode)
        .Field("parameter", &T::parameter)
        .Field("threshold", &T::threshold)
        .Info();
}
// The destination fields have a precedence in LayerCompiler::Compile: isExit wins over
// destinationState, which wins over destinationStateMachine.
TypeInfo& DescribeType(TypeTag<AnimatorStateTransition>) {
    using T = AnimatorStateTransition;
    return TypeBuilder<T>("Platform.AnimatorStateTransition")
        .Field("name", &T::name)
        .Field("destinationState", &T::destinationState)
        .Field("destinationStateMachine", &T::destinationStateMachine)
        .Field("isExit", &T::isExit)
        .Field("conditions", &T::conditions)
        .Field("hasExitTime", &T::hasExitTime)
        .Field("exitTime", &T::exitTime)
        .Field("hasFixedDuration", &T::hasFixedDuration)
        .Field("duration", &T::duration)
        .Field("offset", &T::offset)
        .Field("interruptionSource", &T::interruptionSource)
        .Field("orderedInterruption", &T::orderedInterruption)
        .Field("canTransitionToSelf", &T::canTransitionToSelf)
        .Info();
}
TypeInfo& DescribeType(TypeTag<ChildMotion>) {
    using T = ChildMotion;
    return TypeBuilder<T>("Platform.ChildMotion")
        .Field("motion", &T::motion)
        .Field("threshold", &T::threshold)
        .Field("position", &T::position)
        .Field("timeScale", &T::timeScale)
        .Field("directBlendParameter", &T::directBlendParameter)
        .Info();
}
// Registers the authored names only. The clip pointer and the blend hashes are left out because
// AnimatorController::Compile derives them from these names. Children hold motions in turn, so
// blend trees can nest.
TypeInfo& DescribeType(TypeTag<Motion>) {
    using T = Motion;
    return TypeBuilder<T>("Platform.Motion")
        .Field("clip", &T::clip)
        .Field("blendType", &T::blendType)
        .Field("blendParameter", &T::blendParameter)
        .Field("blendParameterY", &T::blendParameterY)
        .Field("children", &T::children)
        .Info();
}
// speedParameter, mirrorParameter and cycleOffsetParameter may be empty, which AddMachine compiles
// to hash 0.
TypeInfo& DescribeType(TypeTag<AnimatorState>) {
    using T = AnimatorState;
    return TypeBuilder<T>("Platform.AnimatorState")
        .Field("name", &T::name)
        .Field("tag", &T::tag)
        .Field("motion", &T::motion)
        .Field("speed", &T::speed)
        .Field("speedParameter", &T::speedParameter)
        .Field("mirror", &T::mirror)
        .Field("mirrorParameter", &T::mirrorParameter)
        .Field("cycleOffset", &T::cycleOffset)
        .Field("cycleOffsetParameter", &T::cycleOffsetParameter)
        .Field("iKOnFeet", &T::iKOnFeet)
        .Field("transitions", &T::transitions)
        .Field("behaviours", &T::behaviours)
        .Info();
}
TypeInfo& DescribeType(TypeTag<AnimatorStateMachine>) {
    using T = AnimatorStateMachine;
    return TypeBuilder<T>("Platform.AnimatorStateMachine")
        .Field("name", &T::name)
        .Field("states", &T::states)
        .Field("stateMachines", &T::stateMachines)
        .Field("defaultState", &T::defaultState)
        .Field("anyStateTransitions", &T::anyStateTransitions)
        .Field("exitTransitions", &T::exitTransitions)
        .Field("behaviours", &T::behaviours)
        .Info();
}
TypeInfo& DescribeType(TypeTag<AnimatorControllerLayer>) {
    using T = AnimatorControllerLayer;
    return TypeBuilder<T>("Platform.AnimatorControllerLayer")
        .Field("name", &T::name)
        .Field("defaultWeight", &T::defaultWeight)
        .Field("blendingMode", &T::blendingMode)
        .Field("boneMask", &T::boneMask)
        .Field("iKPass", &T::iKPass)
        .Field("stateMachine", &T::stateMachine)
        .Info();
}
// Neither the loaded clips nor the compiled layers are registered, so an asset filled through
// these fields needs its clips supplied and Compile run.
TypeInfo& DescribeType(TypeTag<AnimatorController>) {
    using T = AnimatorController;
    return TypeBuilder<T>("Platform.AnimatorController")
        .Field("name", &T::name)
        .Field("parameters", &T::parameters)
        .Field("layers", &T::layers)
        .Field("clipFiles", &T::clipFiles)
        .Info();
}

// Hashes each name again on every call and returns the first match, or null. The pointer leads
// into `parameters`, so it does not survive a change that reallocates that list.
const AnimatorControllerParameter* AnimatorController::FindParameter(int hash) const {
    for (const auto& p : parameters)
        if (AnimatorStringToHash(p.name) == hash) return &p;
    return nullptr;
}

namespace {

// Builds one layer's tables. AddMachine must have run for the whole tree before
// CompileTransitions, because a transition may lead to a state or machine listed later than its
// source.
struct LayerCompiler {
    const AnimatorController& controller;
    CompiledLayer& out;
    // Shared by all layers of one Compile call, so the messages pile up in layer order.
    std::vector<std::string>& problems;
    // Runs parallel to out.machines: the same index gives a machine and its dotted path.
    std::vector<std::string> machinePaths;

    // Appends the machine, then its own states, then its sub-machines depth first. A parent
    // therefore has a lower index than its descendants, the root is machine 0, and each machine's
    // own states form one unbroken run.
    void AddMachine(const AnimatorStateMachine& sm, int parent, const std::string& path) {
        // Kept as an index, not a reference, since the recursion below grows out.machines and may
        // move its elements.
        int index = static_cast<int>(out.machines.size());
        CompiledMachine cm;
        cm.machine = &sm;
        cm.parent = parent;
        cm.pathHash = AnimatorStringToHash(path);
        out.machines.push_back(cm);
        machinePaths.push_back(path);
        // State indices count across the whole layer, so this offset turns a position within the
        // machine into a layer index. If earlier machines added 2 states, this machine's second
        // state is 2 + 1 = 3.
        int first = static_cast<int>(out.states.size());
        for (const AnimatorState& s : sm.states) {
            CompiledState cs;
            // Points at the authored state inside the layer; it is not a copy.
            cs.state = &s;
            cs.fullPath = path + "." + s.name;
            cs.fullPathHash = AnimatorStringToHash(cs.fullPath);
            cs.shortNameHash = AnimatorStringToHash(s.name);
            cs.tagHash = AnimatorStringToHash(s.tag);
            cs.machine = index;
            // Hash 0 marks that no parameter is named, here and in the two lines below.
            cs.speedHash = s.speedParameter.empty() ? 0 : AnimatorStringToHash(s.speedParameter);
            cs.mirrorHash = s.mirrorParameter.empty() ? 0 : AnimatorStringToHash(s.mirrorParameter);
            cs.cycleOffsetHash = s.cycleOffsetParameter.empty() ? 0 : AnimatorStringToHash(s.cycleOffsetParameter);
            out.states.push_back(std::move(cs));
        }
        int def = -1;
        // There is no break, so among states that share the default's name the last one is taken.
        for (size_t i = 0; i < sm.states.size(); ++i)
            if (sm.states[i].name == sm.defaultState) def = first + static_cast<int>(i);
        if (def < 0 && !sm.defaultState.empty()) problems.push_back("Default state " + sm.defaultState + " not found in " + path);
        // A missing or unnamed default falls back to the machine's first state, so only a machine
        // without states of its own still has -1 here.
        if (def < 0 && !sm.states.empty()) def = first;
        out.machines[static_cast<size_t>(index)].defaultState = def;
        // Must come before the fallback below, which reads the defaults of sub-machines. Being
        // recursive, it lets a default rise through several levels of machines that hold no
        // states.
        for (const AnimatorStateMachine& sub : sm.stateMachines) AddMachine(sub, index, path + "." + sub.name);
        // A machine without states of its own enters its first sub-machine's default.
        if (def < 0)
            for (size_t m = static_cast<size_t>(index) + 1; m < out.machines.size(); ++m)
                if (out.machines[m].parent == index && out.machines[m].defaultState >= 0) {
                    out.machines[static_cast<size_t>(index)].defaultState = out.machines[m].defaultState;
                    break;
                }
    }

    // Looks for an exact path, then a direct child of `from`, then a bare name anywhere in the
    // layer. From Base.Combat, the name Air tries Air, then Base.Combat.Air, then the first
    // machine simply named Air. A negative `from` skips the middle step; -1 means not found.
    int FindMachine(const std::string& name, int from) const {
        for (size_t i = 0; i < out.machines.size(); ++i)
            if (machinePaths[i] == name) return static_cast<int>(i);
        if (from >= 0)
            for (size_t i = 0; i < out.machines.size(); ++i)
                if (machinePaths[i] == machinePaths[static_cast<size_t>(from)] + "." + name) return static_cast<int>(i);
        for (size_t i = 0; i < out.machines.size(); ++i)
            if (out.machines[i].machine->name == name) return static_cast<int>(i);
        return -1;
    }

    // Same order as FindMachine, which lets a nearby state win over a namesake elsewhere: from
    // Base.Combat, Idle gives Base.Combat.Idle even if Base.Idle is listed earlier. The first
    // match in list order is returned.
    int FindState(const std::string& name, int from) const {
        for (size_t i = 0; i < out.states.size(); ++i)
            if (out.states[i].fullPath == name) return static_cast<int>(i);
        if (from >= 0) {
            std::string local = machinePaths[static_cast<size_t>(from)] + "." + name;
            for (size_t i = 0; i < out.states.size(); ++i)
                if (out.states[i].fullPath == local) return static_cast<int>(i);
        }
        for (size_t i = 0; i < out.states.size(); ++i)
            if (out.states[i].state->name == name) return static_cast<int>(i);
        return -1;
    }

    // Resolves one transition as seen from `machine`, whose path serves both the local name lookup
    // and the full path hash. A transition with an unresolved target is still returned, with a
    // message added to `problems`.
    CompiledTransition Compile(const AnimatorStateTransition& t, int machine, const std::string& sourceName) {
        CompiledTransition ct;
        ct.source = &t;
        if (t.isExit) {
            // An exit names the machine being left, not a state; which state follows is not
            // settled here.
            ct.exitMachine = machine;
        } else if (!t.destinationState.empty()) {
            ct.destination = FindState(t.destinationState, machine);
            if (ct.destination < 0) problems.push_back("Transition from " + sourceName + " to missing state " + t.destinationState);
        } else if (!t.destinationStateMachine.empty()) {
            int m = FindMachine(t.destinationStateMachine, machine);
            // Entering a machine means entering its default state, already settled by AddMachine.
            // A machine that exists but has no state in it or below gives -1 and the same message
            // as a missing one.
            ct.destination = m >= 0 ? out.machines[static_cast<size_t>(m)].defaultState : -1;
            if (ct.destination < 0)
                problems.push_back("Transition from " + sourceName + " to missing state machine " + t.destinationStateMachine);
        } else {
            problems.push_back("Transition from " + sourceName + " has no destination");
        }
        for (const AnimatorCondition& c : t.conditions) {
            int h = AnimatorStringToHash(c.parameter);
            const AnimatorControllerParameter* p = controller.FindParameter(h);
            if (!p) problems.push_back("Transition from " + sourceName + " uses missing parameter " + c.parameter);
            // A condition on a missing parameter is kept, with its hash and not marked as a
            // trigger, so the transition does not become easier to take by losing it.
            ct.conditions.push_back({c.mode, h, c.threshold, p && p->type == AnimatorControllerParameterType::Trigger});
        }
        std::string destName = ct.destination >= 0 ? out.states[static_cast<size_t>(ct.destination)].state->name : "Exit";
        std::string destPath = ct.destination >= 0 ? out.states[static_cast<size_t>(ct.destination)].fullPath : "Exit";
        // The short name uses bare state names and the full one uses paths: from Idle to Run in
        // machine Base these are "Idle -> Run" and "Base.Idle -> Base.Run". Without a destination
        // state, the word Exit takes its place.
        ct.nameHash = AnimatorStringToHash(sourceName + " -> " + destName);
        ct.fullPathHash = AnimatorStringToHash(machinePaths[static_cast<size_t>(machine)] + "." + sourceName + " -> " + destPath);
        ct.userNameHash = AnimatorStringToHash(t.name);
        return ct;
    }

    void CompileTransitions() {
        // Compile reads out.states but adds nothing to it, so the reference `s` stays valid while
        // its transitions are appended.
        for (CompiledState& s : out.states)
            for (const AnimatorStateTransition& t : s.state->transitions) s.transitions.push_back(Compile(t, s.machine, s.state->name));
        for (size_t m = 0; m < out.machines.size(); ++m)
            for (const AnimatorStateTransition& t : out.machines[m].machine->exitTransitions) {
                // Exit transitions leave from the machine's node in its parent.
                int from = out.machines[m].parent >= 0 ? out.machines[m].parent : static_cast<int>(m);
                out.machines[m].exitTransitions.push_back(Compile(t, from, out.machines[m].machine->name));
            }
        if (!out.machines.empty())
            for (const AnimatorStateTransition& t : out.machines[0].machine->anyStateTransitions) {
                // Compiled from the root's path, so local destination names are looked up directly
                // under the root first.
                CompiledTransition ct = Compile(t, 0, "AnyState");
                ct.anyState = true;
                out.anyState.push_back(std::move(ct));
            }
        // Machine 0 is the root, so its default is where the layer starts; -1 if the layer holds
        // no state at all.
        out.defaultState = out.machines.empty() ? -1 : out.machines[0].defaultState;
    }
};

}  // namespace

// Can be run again after an edit, as the compiled layers are rebuilt from nothing. Returns true
// only when no problem was found, yet the controller counts as compiled either way. Messages are
// appended to `problemsOut`, keeping what it held; null drops them.
bool AnimatorController::Compile(std::vector<std::string>* problemsOut) {
    std::vector<std::string> problems;
    // Clips by name: the controller's list first.
    auto findClip = [&](const std::string& name) -> std::shared_ptr<AnimationClip> {
        for (const auto& c : animationClips)
            if (c && c->name == name) return c;
        return nullptr;
    };
    for (AnimatorControllerLayer& layer : layers) {
        // A std::function, like `resolve` below, because a lambda has no name by which to call
        // itself.
        std::function<void(AnimatorStateMachine&)> visit = [&](AnimatorStateMachine& sm) {
            for (AnimatorState& s : sm.states) {
                std::function<void(Motion*)> resolve = [&](Motion* m) {
                    if (!m) return;
                    // A clip already bound is kept, so a later Compile does not look its name up
                    // again.
                    if (!m->clipAsset && !m->clip.empty()) {
                        m->clipAsset = findClip(m->clip);
                        if (!m->clipAsset) problems.push_back("State " + s.name + " names missing clip " + m->clip);
                    }
                    m->blendHash = m->blendParameter.empty() ? 0 : AnimatorStringToHash(m->blendParameter);
                    m->blendHashY = m->blendParameterY.empty() ? 0 : AnimatorStringToHash(m->blendParameterY);
                    // Emptied first, or a second Compile would append to the old hashes.
                    m->directHashes.clear();
                    for (ChildMotion& c : m->children) {
                        m->directHashes.push_back(c.directBlendParameter.empty() ? 0 : AnimatorStringToHash(c.directBlendParameter));
                        resolve(c.motion.get());
                    }
                    // 1D trees blend between neighbouring thresholds: keep them sorted.
                    if (m->blendType == BlendTreeType::Simple1D && m->isBlendTree()) {
                        std::vector<size_t> order(m->children.size());
                        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
                        // Sorts indices and then copies the children in that order: thresholds 1,
                        // 0, 0.5 give the order 1, 2, 0 and so 0, 0.5, 1. A stable sort keeps
                        // children with equal thresholds as authored.
                        std::stable_sort(order.begin(), order.end(),
                                         [&](size_t a, size_t b) { return m->children[a].threshold < m->children[b].threshold; });
                        std::vector<ChildMotion> sorted;
                        for (size_t i : order) sorted.push_back(m->children[i]);
                        m->children = std::move(sorted);
                    }
                };
                resolve(s.motion.get());
            }
            for (AnimatorStateMachine& sub : sm.stateMachines) visit(sub);
        };
        // Gives an unnamed root a name that FindMachine's bare name search can match. Paths start
        // from the layer's name in any case.
        if (layer.stateMachine.name.empty()) layer.stateMachine.name = layer.name;
        visit(layer.stateMachine);
    }
    // LayerCompiler only appends, so entries left from an earlier Compile would appear twice.
    compiledLayers_.clear();
    compiledLayers_.resize(layers.size());
    for (size_t i = 0; i < layers.size(); ++i) {
        LayerCompiler lc{*this, compiledLayers_[i], problems, {}};
        lc.AddMachine(layers[i].stateMachine, -1, layers[i].name);
        lc.CompileTransitions();
    }
    compiled_ = true;
    if (problemsOut) problemsOut->insert(problemsOut->end(), problems.begin(), problems.end());
    return problems.empty();
}

namespace {
// The clips of a motion and its blend children; a clip list is short, so a search beats a set.
void CollectClips(const Motion* m, std::vector<const AnimationClip*>& out) {
    if (!m) return;
    // Motions without a bound clip are skipped, so clips named only by string show up once Compile
    // has found them.
    if (const AnimationClip* clip = m->clipAsset.get(); clip && std::find(out.begin(), out.end(), clip) == out.end())
        out.push_back(clip);
    for (const ChildMotion& c : m->children) CollectClips(c.motion.get(), out);
}
void CollectClips(const AnimatorStateMachine& sm, std::vector<const AnimationClip*>& out) {
    for (const AnimatorState& s : sm.states) CollectClips(s.motion.get(), out);
    for (const AnimatorStateMachine& sub : sm.stateMachines) CollectClips(sub, out);
}
}  // namespace

// Replaces the contents of `out`. One list serves all layers, so a clip used in several appears
// once, where it was first met. The pointers are not owning: they last only as long as something
// keeps the clips alive.
void AnimatorController::UsedClips(std::vector<const AnimationClip*>& out) const {
    out.clear();
    for (const AnimatorControllerLayer& layer : layers) CollectClips(layer.stateMachine, out);
}

}  // namespace platform
