/*
 * Publishes the script form to the class library and links the library's activation and close
 * hooks to the script's own events. The class info adds the Handler method, the form's events,
 * OnKey with Key and Shift, and makes the class creatable. Handler forwards each bound event, by
 * the table index it carries as data, to RunHandler. Destroying a form first releases the handler
 * entries bound to it.
 */
#include "ScriptForm.h"

#include <memory>

#include <hostapi/Plugin.h>
#include <wcl/ClassBuilder.h>

#include "GuiHandlers.h"

namespace formaddon {

namespace {

// The class definition with the one method that the builder cannot derive
// from a member function: Handler's data part is an index, not the form.
class ScriptFormClassDef : public wcl::TClassDef<TScriptForm> {
public:
    using TClassDef::TClassDef;
    // Registered by hand, typed as taking one object argument; what arrives in Handler's data
    // pointer is the index itself.
    ScriptFormClassDef& PublishHandler() {
        AddMethod(std::make_unique<wcl::TTypedMethodCode<wcl::TObject*>>("Handler", &TScriptForm::Handler));
        return *this;
    }
};

}  // namespace

const wcl::TClassInfo& TScriptForm::StaticClassInfo() {
    static const wcl::TClassInfo info(ScriptFormClassDef("TScriptForm", wcl::TForm::StaticClassInfo())
                                          .PublishHandler()
                                          .Event("OnEnter", &TScriptForm::OnEnter)
                                          .Event("OnExit", &TScriptForm::OnExit)
                                          .Event("OnKey", &TScriptForm::OnKey)
                                          .Property("Key", &TScriptForm::Key, &TScriptForm::SetKey)
                                          .ReadOnly("Shift", &TScriptForm::Shift)
                                          .Event("OnClose", &TScriptForm::OnClose)
                                          .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TScriptForm)

TScriptForm::TScriptForm(wcl::TComponent* owner) : TScriptKeyed(owner) {
    // A root form, with no owner, is placed in the host's window.
    if (!owner) SetParentWindow(hostapi::HostWindow);
}

TScriptForm::~TScriptForm() { ReleaseHandlersOf(*this); }

void TScriptForm::Handler(void* data, wcl::TObject* sender) {
    // The index travels in the pointer's bits, so casting back to an integer yields it; data never
    // points at an object.
    RunHandler(reinterpret_cast<std::uintptr_t>(data), sender);
}

void TScriptForm::Activate() {
    // The base's activation runs first; a visible form is then raised before OnEnter fires.
    TScriptKeyed::Activate();
    if (Visible()) BringToFront();
    OnEnter(this);
}

void TScriptForm::Deactivate() {
    TScriptKeyed::Deactivate();
    OnExit(this);
}

void TScriptForm::DoClose(wcl::TCloseAction& action) {
    // The base's close handling runs first; OnClose is told only the sender, never the action.
    TScriptKeyed::DoClose(action);
    OnClose(this);
}

}  // namespace formaddon
