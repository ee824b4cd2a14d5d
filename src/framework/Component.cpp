/*
 * Implements the component model: ownership trees in which an owner deletes its components,
 * two-sided free notifications, a class registry keyed by name, and form-resource streaming.
 * Reading and writing both drive each object's Properties and then its DefineProperties with a
 * TPropFiler. A TPropReader is made per stored property and acts only on the visit whose name
 * matches it, while TPropWriter emits each property that differs from its default.
 * TComponentReader reads a tree top down and queues component references as fixups. It resolves
 * them by name once every object exists, then calls Loaded on each object in the order it was
 * read.
 */
#include "framework/Component.h"
#include "base/SysUtils.h"
#include <algorithm>
#include <cstring>

// Linear, case-sensitive search; it returns -1 when the name is absent, which readers turn into
// EReadError.
int TEnumInfo::IndexOf(const std::string& name) const {
    for (int i = 0; i < Count; ++i)
        if (name == Names[i]) return i;
    return -1;
}

// ---- TComponent ----------------------------------------------------------------------------

TComponent::TComponent(TComponent* owner) {
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Set before any notification goes out, so handlers can test IsDestroying on this component.
    FComponentState |= csDestroying;
    // Everyone that holds a reference to us hears of our end first.
    while (!FFreeNotifies.empty()) {
        // The link is removed from c's list before c is notified, so c's own later destruction
        // cannot notify this deleted object. Links are always two-sided, because FreeNotification
        // pushes onto both lists.
        TComponent* c = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        auto& back = c->FFreeNotifies;
        back.erase(std::remove(back.begin(), back.end(), this), back.end());
        c->Notification(this, opRemove);
    }
    // Owned components are deleted while this component is still whole and still in its owner's
    // list.
    DestroyComponents();
    if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::SetName(const std::string& name) {
    if (name == FName) return;
    // Names are unique within an owner without regard to case, since FindComponent ignores case:
    // "button1" is rejected when "Button1" exists. Empty names may repeat.
    if (FOwner && !name.empty()) {
        TComponent* other = FOwner->FindComponent(name);
        if (other && other != this) throw Exception("A component named " + name + " already exists");
    }
    FName = name;
}

void TComponent::SetDesigning(bool on) {
    if (on) FComponentState |= csDesigning; else FComponentState &= ~csDesigning;
    for (TComponent* c : FComponents) c->SetDesigning(on);
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    // Case folding is byte by byte through tolower on unsigned char, and the first match in
    // insertion order wins.
    if (name.empty()) return nullptr;
    for (TComponent* c : FComponents)
        if (c->FName.size() == name.size() &&
            std::equal(name.begin(), name.end(), c->FName.begin(),
                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                   std::tolower(static_cast<unsigned char>(b)); }))
            return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* c) {
    // A component is first taken from its previous owner's list, so it sits in at most one list.
    if (c->FOwner) c->FOwner->RemoveComponent(c);
    FComponents.push_back(c);
    c->FOwner = this;
    Notification(c, opInsert);
}

void TComponent::RemoveComponent(TComponent* c) {
    auto it = std::find(FComponents.begin(), FComponents.end(), c);
    // A component that is not owned here is ignored, and no notification is sent.
    if (it == FComponents.end()) return;
    FComponents.erase(it);
    c->FOwner = nullptr;
    // Siblings may refer to it (a button to its bitmap list), so all of them hear of it.
    Notification(c, opRemove);
    for (TComponent* s : FComponents) s->Notification(c, opRemove);
}

void TComponent::DestroyComponents() {
    // A component may free others (a control its children); each leaves the list itself.
    while (!FComponents.empty()) {
        TComponent* c = FComponents.back();
        delete c;
    }
}

void TComponent::FreeNotification(TComponent* c) {
    // Null and self are ignored. The duplicate check keeps each pair linked at most once, and the
    // link is stored on both sides so either destructor can clear the other.
    if (!c || c == this) return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), c) == FFreeNotifies.end()) {
        FFreeNotifies.push_back(c);
        c->FFreeNotifies.push_back(this);
    }
}

void TComponent::RemoveFreeNotification(TComponent* c) {
    if (!c) return;
    // Removes every occurrence from both lists; removing a pair that is not linked does nothing.
    FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), c), FFreeNotifies.end());
    c->FFreeNotifies.erase(std::remove(c->FFreeNotifies.begin(), c->FFreeNotifies.end(), this), c->FFreeNotifies.end());
}

void TComponent::Notification(TComponent* c, TOperation op) {}

void TComponent::GetChildren(TFunctionRef<void(TComponent*)> proc, TComponent* root) {
    // Only the resource root lists children here, and only owned components without a parent
    // component. Components that have one are written by that parent instead.
    if (root != this) return;
    for (TComponent* c : FComponents)
        if (!c->GetParentComponent()) proc(c);
}

// Clears csLoading, so overrides must call this base version or the flag stays set.
void TComponent::Loaded() { SetLoading(false); }

void TComponent::RegisterMethod(const std::string& name, std::function<void(TObject*)> handler) {
    // Registering the same name again replaces the earlier handler.
    FMethods[name] = std::move(handler);
}

const std::function<void(TObject*)>* TComponent::FindMethod(const std::string& name) const {
    auto it = FMethods.find(name);
    // The returned pointer refers into the map entry and stays usable until that entry is erased
    // or the component is destroyed.
    return it == FMethods.end() ? nullptr : &it->second;
}

void TComponent::Properties(TPropFiler& filer) {
    // With a default of 0, Tag is written only when it is nonzero.
    filer.Integer("Tag", FTag, [this](int32_t v) { FTag = v; }, 0);
}

// ---- class registry --------------------------------------------------------------------------

static std::map<std::string, TComponentFactory>& Registry() {
    // A function-local static, so registrations made from static initializers in other units find
    // the map already constructed.
    static std::map<std::string, TComponentFactory> registry;
    return registry;
}

void RegisterComponentClass(const char* name, TComponentFactory factory) { Registry()[name] = factory; }

TComponentFactory FindComponentClass(const std::string& name) {
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : it->second;
}

// ---- reading ---------------------------------------------------------------------------------

namespace {

// A component reference that is deferred until every component exists. Set receives the component
// named Target, and Property is kept only for the error message.
struct TFixup {
    std::function<void(TComponent*)> Set;
    std::string Target;
    std::string Property;
};

// Applies one stored property: visits the object's properties and acts on the one named.
class TPropReader : public TPropFiler {
public:
    // One reader handles one stored property. FDone makes it act at most once, however many visits
    // follow.
    TPropReader(const std::string& name, const TFormValue& value, TComponent* root, std::vector<TFixup>& fixups)
        : FTarget(name), FValue(value), FRoot(root), FFixups(fixups) {}
    bool Done() const { return FDone; }

    void Integer(const char* name, int32_t, TFunctionRef<void(int32_t)> set, std::optional<int32_t>) override {
        if (Match(name)) set(FValue.AsInteger(FTarget));
    }
    void Boolean(const char* name, bool, TFunctionRef<void(bool)> set, std::optional<bool>) override {
        if (Match(name)) set(FValue.AsBoolean(FTarget));
    }
    void IntegerIdent(const char* name, int32_t, const TIntIdentMap& map, TFunctionRef<void(int32_t)> set,
                      std::optional<int32_t>) override {
        if (!Match(name)) return;
        // An identifier must be a name in the map, while a plain integer is accepted as it is.
        if (FValue.Kind == TValueKind::vkIdent) {
            int32_t v;
            if (!map.ValueOf(FValue.Str, v)) throw EReadError("Invalid property value: " + FValue.Str + " for " + FTarget);
            set(v);
        } else {
            set(FValue.AsInteger(FTarget));
        }
    }
    void String(const char* name, const std::string&, TFunctionRef<void(const std::string&)> set, bool) override {
        if (Match(name)) set(FValue.AsString(FTarget));
    }
    void Enum(const char* name, int, const TEnumInfo& info, TFunctionRef<void(int)> set, std::optional<int>) override {
        if (!Match(name)) return;
        int i = info.IndexOf(FValue.AsIdent(FTarget));
        if (i < 0) throw EReadError("Invalid property value: " + FValue.Str + " for " + FTarget);
        set(i);
    }
    void Set(const char* name, uint32_t, const TEnumInfo& info, TFunctionRef<void(uint32_t)> set,
             std::optional<uint32_t>) override {
        if (!Match(name)) return;
        if (FValue.Kind != TValueKind::vkSet) throw EReadError("Invalid property value: " + FTarget + " expects a set");
        uint32_t bits = 0;
        // Each name sets the bit of its ordinal. With Names {"A","B","C"}, the set [A,C] gives 1|4
        // = 5. Ordinals of 32 or more cannot fit in the mask and are rejected.
        for (const auto& n : FValue.Names) {
            int i = info.IndexOf(n);
            if (i < 0 || i >= 32) throw EReadError("Invalid property value: " + n + " for " + FTarget);
            bits |= 1u << i;
        }
        set(bits);
    }
    void Color(const char* name, TColor, TFunctionRef<void(TColor)> set, std::optional<TColor>) override {
        if (!Match(name)) return;
        if (FValue.Kind == TValueKind::vkIdent) {
            TColor c;
            if (!IdentToColor(FValue.Str, c)) throw EReadError("Invalid property value: " + FValue.Str + " for " + FTarget);
            set(c);
        } else {
            set(FValue.AsInteger(FTarget));
        }
    }
    void Strings(const char* name, TStringList& list) override {
        // Matched by name + ".Strings", the form the writer emits.
        if (FDone || FTarget != std::string(name) + ".Strings") return;
        FDone = true;
        list.Assign(FValue.AsStrings(FTarget));
    }
    void Object(const char* name, TPersistent& obj, bool) override {
        if (FDone) return;
        size_t n = std::strlen(name);
        // For FTarget "Font.Name" and name "Font", n is 4, FTarget[4] is '.', and the inner reader
        // looks for "Name". At least one character must follow the dot.
        if (FTarget.size() <= n + 1 || FTarget.compare(0, n, name) != 0 || FTarget[n] != '.') return;
        TPropReader inner(FTarget.substr(n + 1), FValue, FRoot, FFixups);
        obj.Properties(inner);
        if (!inner.Done()) obj.DefineProperties(inner);
        // An unknown nested property is reported here with its full dotted path.
        if (!inner.Done()) throw EReadError("Property " + FTarget + " does not exist");
        FDone = true;
    }
    void Component(const char* name, TComponent*, const std::function<void(TComponent*)>& set) override {
        if (!Match(name)) return;
        if (FValue.Kind == TValueKind::vkNil) { set(nullptr); return; }
        // A reference cannot be resolved until all components exist, so it is queued. Nil is
        // applied at once.
        FFixups.push_back({set, FValue.AsIdent(FTarget), FTarget});
    }
    void Event(const char* name, TNotifyEvent& event) override {
        if (!Match(name)) return;
        if (FValue.Kind == TValueKind::vkNil) { event = TNotifyEvent(); return; }
        const std::string& method = FValue.AsIdent(FTarget);
        // Handlers are looked up in the root's method table, so without a root any named event
        // fails.
        const std::function<void(TObject*)>* fn = FRoot ? FRoot->FindMethod(method) : nullptr;
        if (!fn) throw EReadError("Method " + method + " of " + FTarget + " not found");
        event = TNotifyEvent(method, *fn);
    }
    void DefineProperty(const char* name, TFunctionRef<void(const TFormValue&)> read,
                        TFunctionRef<TFormValue()>, bool) override {
        if (Match(name)) read(FValue);
    }
    void DefineBinaryProperty(const char* name, TFunctionRef<void(TStream&)> read, bool) override {
        if (!Match(name)) return;
        const std::string& bytes = FValue.AsBinary(FTarget);
        TMemoryStream m;
        m.WriteBuffer(bytes.data(), bytes.size());
        m.SetPosition(0);
        read(m);
        // The reader must consume every stored byte; bytes left over are an error.
        if (m.Remaining() != 0) throw EReadError("Property " + FTarget + " holds more data than its reader takes");
    }

private:
    // The first visit with exactly this name claims the property, and later visits with the same
    // name are ignored.
    bool Match(const char* name) {
        if (FDone || FTarget != name) return false;
        FDone = true;
        return true;
    }
    std::string FTarget;
    const TFormValue& FValue;
    TComponent* FRoot;
    std::vector<TFixup>& FFixups;
    bool FDone = false;
};

// Each stored property gets a fresh reader and a full walk of the object's published, then
// defined, properties. The error names the object, or its class when it has no name.
void ApplyProperties(TPersistent& obj, const TFormObject& res, TComponent* root, std::vector<TFixup>& fixups) {
    for (const auto& p : res.Properties) {
        TPropReader r(p.Name, p.Value, root, fixups);
        obj.Properties(r);
        if (!r.Done()) obj.DefineProperties(r);
        if (!r.Done())
            throw EReadError("Error reading " + (res.Name.empty() ? res.ClassName : res.Name) + "." + p.Name +
                             ": Property " + p.Name + " does not exist");
    }
}

}  // namespace

class TComponentReader {
public:
    explicit TComponentReader(TComponent& root) : FRoot(root) {}

    void Read(const TFormObject& res) {
        // The root must already be constructed with the resource's class; it is filled, never
        // replaced.
        if (res.ClassName != FRoot.ClassName())
            throw EReadError("Form resource of class " + res.ClassName + " cannot fill a " + FRoot.ClassName());
        FRoot.SetLoading(true);
        FLoaded.push_back(&FRoot);
        if (!res.Name.empty()) FRoot.SetName(res.Name);
        ApplyProperties(FRoot, res, &FRoot, FFixups);
        for (const auto& c : res.Children) ReadChild(c, &FRoot);
        // Fixups run only after the whole tree exists. Names are searched among the root's owned
        // components first, then matched against the root's own name.
        for (const auto& f : FFixups) {
            TComponent* target = FRoot.FindComponent(f.Target);
            if (!target && f.Target == FRoot.Name()) target = &FRoot;
            if (!target) throw EReadError("Invalid reference " + f.Target + " in " + f.Property);
            f.Set(target);
        }
        // Loaded runs in read order, the root first and then the children depth first. csLoading
        // stays set on each object until its Loaded call.
        for (TComponent* c : FLoaded) c->Loaded();
    }

private:
    void ReadChild(const TFormObject& res, TComponent* parent) {
        // A component the root already owns under this name is reused; otherwise one is created by
        // class name with the root as owner. FindComponent returns null for an empty name, so
        // unnamed children are always created.
        TComponent* c = FRoot.FindComponent(res.Name);
        if (!c) {
            TComponentFactory factory = FindComponentClass(res.ClassName);
            if (!factory) throw EReadError("Class " + res.ClassName + " not found");
            c = factory(&FRoot);
            try {
                c->SetName(res.Name);
            } catch (...) {
                // A component whose name clashes is deleted, which also takes it out of the root's
                // list, before the error propagates.
                delete c;
                throw;
            }
        } else if (res.ClassName != c->ClassName()) {
            throw EReadError("Component " + res.Name + " is a " + c->ClassName() + ", not a " + res.ClassName);
        }
        c->SetLoading(true);
        FLoaded.push_back(c);
        // A top-level child keeps a parent component it already has. A nested one always gets the
        // object that holds it in the resource.
        if (parent != &FRoot || c->GetParentComponent() == nullptr) c->SetParentComponent(parent);
        ApplyProperties(*c, res, &FRoot, FFixups);
        for (const auto& child : res.Children) ReadChild(child, c);
    }

    TComponent& FRoot;
    std::vector<TFixup> FFixups;
    std::vector<TComponent*> FLoaded;
};

void ReadComponentResource(TComponent& root, const TFormObject& resource) { TComponentReader(root).Read(resource); }

void ReadComponentResource(TComponent& root, const void* data, size_t size) {
    TFormObject form = FormFromBinary(data, size);
    // Strings are decoded from the forms' code page before any property is applied.
    DecodeFormStrings(form, KFormCodePage);
    ReadComponentResource(root, form);
}

void ReadComponentProperties(TPersistent& obj, const TFormObject& resource, TComponent* root) {
    std::vector<TFixup> fixups;
    ApplyProperties(obj, resource, root, fixups);
    for (const auto& f : fixups) {
        // Without a root every reference fails, and unlike Read, the root's own name is not
        // matched.
        TComponent* target = root ? root->FindComponent(f.Target) : nullptr;
        if (!target) throw EReadError("Invalid reference " + f.Target + " in " + f.Property);
        f.Set(target);
    }
}

// ---- writing ---------------------------------------------------------------------------------

namespace {

struct TBinaryWriterEntry {
    std::string Property;
    TBinaryPropertyWriter Write;
};

std::vector<TBinaryWriterEntry>& BinaryWriters() {
    static std::vector<TBinaryWriterEntry> writers;
    return writers;
}

bool WriteBinaryProperty(const char* name, TPersistent& obj, TStream& stream) {
    for (const TBinaryWriterEntry& e : BinaryWriters())
        if (e.Property == name && e.Write(obj, stream)) return true;
    return false;
}

class TPropWriter : public TPropFiler {
public:
    TPropWriter(std::vector<TFormProperty>& out, TPersistent& object, std::string prefix = "")
        : FOut(out), FObject(object), FPrefix(std::move(prefix)) {}

    void Integer(const char* name, int32_t value, TFunctionRef<void(int32_t)>, std::optional<int32_t> def) override {
        // A property without a default is always written.
        if (!def || *def != value) Put(name, TFormValue::Integer(value));
    }
    void Boolean(const char* name, bool value, TFunctionRef<void(bool)>, std::optional<bool> def) override {
        if (!def || *def != value) Put(name, TFormValue::Boolean(value));
    }
    void IntegerIdent(const char* name, int32_t value, const TIntIdentMap& map, TFunctionRef<void(int32_t)>,
                      std::optional<int32_t> def) override {
        if (def && *def == value) return;
        const char* n = map.NameOf(value);
        // The name is preferred, falling back to the plain integer.
        Put(name, n ? TFormValue::Ident(n) : TFormValue::Integer(value));
    }
    void String(const char* name, const std::string& value, TFunctionRef<void(const std::string&)>,
                bool alwaysWritten) override {
        if (alwaysWritten || !value.empty()) Put(name, TFormValue::String(value));
    }
    void Enum(const char* name, int value, const TEnumInfo& info, TFunctionRef<void(int)>, std::optional<int> def) override {
        if (def && *def == value) return;
        // An out-of-range ordinal raises instead of indexing past Names.
        if (value < 0 || value >= info.Count) throw EWriteError(std::string("Invalid value of ") + name);
        Put(name, TFormValue::Ident(info.Names[value]));
    }
    void Set(const char* name, uint32_t value, const TEnumInfo& info, TFunctionRef<void(uint32_t)>,
             std::optional<uint32_t> def) override {
        if (def && *def == value) return;
        std::vector<std::string> names;
        // Value 5 with Names {"A","B","C"} writes [A,C]. Bits at or beyond Count or 32 are
        // dropped.
        for (int i = 0; i < info.Count && i < 32; ++i)
            if (value & (1u << i)) names.push_back(info.Names[i]);
        Put(name, TFormValue::Set(names));
    }
    void Color(const char* name, TColor value, TFunctionRef<void(TColor)>, std::optional<TColor> def) override {
        if (def && *def == value) return;
        std::string ident;
        Put(name, ColorToIdent(value, ident) ? TFormValue::Ident(ident) : TFormValue::Integer(value));
    }
    void Strings(const char* name, TStringList& list) override {
        if (list.Count() > 0) Put(std::string(name) + ".Strings", TFormValue::Strings(list.Items()));
    }
    void Object(const char* name, TPersistent& obj, bool stored) override {
        if (!stored) return;
        // Prefixes accumulate, so "Font" inside an object written under "Title." yields
        // "Title.Font.Name". An object that is not stored writes nothing.
        TPropWriter inner(FOut, obj, FPrefix + name + ".");
        obj.Properties(inner);
        obj.DefineProperties(inner);
    }
    void Component(const char* name, TComponent* value, const std::function<void(TComponent*)>&) override {
        // Unnamed references are skipped because the reader can resolve references only by name.
        if (value && !value->Name().empty()) Put(name, TFormValue::Ident(value->Name()));
    }
    void Event(const char* name, TNotifyEvent& event) override {
        if (!event.Name.empty()) Put(name, TFormValue::Ident(event.Name));
    }
    void DefineProperty(const char* name, TFunctionRef<void(const TFormValue&)>,
                        TFunctionRef<TFormValue()> write, bool hasData) override {
        if (hasData) Put(name, write());
    }
    void DefineBinaryProperty(const char* name, TFunctionRef<void(TStream&)>, bool hasData) override {
        if (!hasData) return;
        TMemoryStream m;
        if (!WriteBinaryProperty(name, FObject, m))
            throw EWriteError(std::string("No writer for property ") + name + " of " + FObject.ClassName());
        // The stream's bytes are copied into the string that holds the binary value.
        Put(name, TFormValue::Binary(std::string(reinterpret_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()))));
    }

private:
    void Put(const std::string& name, TFormValue v) { FOut.push_back({FPrefix + name, std::move(v)}); }
    std::vector<TFormProperty>& FOut;
    TPersistent& FObject;
    std::string FPrefix;
};

TFormObject WriteOne(TPersistent& obj, const std::string& name) {
    TFormObject o;
    o.ClassName = obj.ClassName();
    o.Name = name;
    TPropWriter w(o.Properties, obj);
    obj.Properties(w);
    // Published properties come before defined ones, the same order the reader walks.
    obj.DefineProperties(w);
    return o;
}

TFormObject WriteTree(TComponent& c, TComponent& root, int depth) {
    // The root starts at depth 0, and each level of children adds one.
    if (depth > KMaxFormDepth) throw EWriteError("Components nested too deeply");
    TFormObject o = WriteOne(c, c.Name());
    // root is passed down so each GetChildren override can tell whether it is being asked as the
    // root.
    c.GetChildren([&](TComponent* child) { o.Children.push_back(WriteTree(*child, root, depth + 1)); }, &root);
    return o;
}

}  // namespace

void RegisterBinaryPropertyWriter(const char* property, TBinaryPropertyWriter writer) {
    // Registering the same property and writer pair twice is ignored.
    for (const TBinaryWriterEntry& e : BinaryWriters())
        if (e.Property == property && e.Write == writer) return;
    BinaryWriters().push_back({property, writer});
}

TFormObject WriteComponentResource(TComponent& root) { return WriteTree(root, root, 0); }

TFormObject WriteComponentProperties(TPersistent& obj, const std::string& name) { return WriteOne(obj, name); }

