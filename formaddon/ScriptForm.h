#pragma once

#include <cstdint>

#include "ScriptControls.h"

namespace formaddon {

// The form that scripts build. Its own events OnEnter and OnExit follow its
// activation, and its OnClose is a plain notification that fires after the
// library's close handling (it takes the place of the library's OnClose,
// whose handlers get a close action). Every script procedure bound to an
// event of the form or of its elements runs through Handler.
class TScriptForm : public TScriptKeyed<wcl::TForm> {
    WCL_CLASS
public:
    // An empty form; one that nobody owns lies in the host's window.
    explicit TScriptForm(wcl::TComponent* owner);
    // Releases the handler entries bound to this form first.
    ~TScriptForm() override;

    // The published method of every binding: data is the index of the entry
    // in the handler table, not an object.
    static void Handler(void* data, wcl::TObject* sender);

    wcl::TNotifyEvent OnEnter;
    wcl::TNotifyEvent OnExit;
    wcl::TNotifyEvent OnClose;

protected:
    void Activate() override;
    void Deactivate() override;
    void DoClose(wcl::TCloseAction& action) override;
};

}  // namespace formaddon
