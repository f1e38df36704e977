#pragma once
// How the update window reaches its user: it shows its state, asks questions
// in message boxes and lets the user act while a run goes on. A view on a
// screen and a view on a terminal implement it.

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace freshwell {

class TForm1;

enum class TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation };

enum class TMsgDlgBtn : uint8_t { mbYes, mbNo, mbOK, mbCancel };

// The buttons of a message box, in the order in which they are shown.
class TMsgDlgButtons {
 public:
  constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
    for (const TMsgDlgBtn b : buttons) FBits |= Bit(b);
  }
  constexpr bool Contains(TMsgDlgBtn b) const { return (FBits & Bit(b)) != 0; }

 private:
  static constexpr uint8_t Bit(TMsgDlgBtn b) { return static_cast<uint8_t>(1u << static_cast<uint8_t>(b)); }
  uint8_t FBits = 0;
};

// The answer of a message box, numbered as the window system numbers them.
enum class TModalResult : int32_t { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

class TUpdateUserInterface {
 public:
  virtual ~TUpdateUserInterface() = default;

  // The window has been shown.
  virtual void FormShown(const TForm1& form) = 0;
  // The status line changed; the window is repainted.
  virtual void StatusChanged(const TForm1& form) = 0;
  // The progress bar changed (position or visibility).
  virtual void ProgressChanged(const TForm1& form) = 0;
  // Shows a message box and answers the button that closed it.
  virtual TModalResult MessageDlg(std::string_view text, TMsgDlgType type, TMsgDlgButtons buttons) = 0;
  // Handles what the user did meanwhile (a click on "Close"/"Cancel" reaches
  // Form.BitBtn2Click from here).
  virtual void ProcessMessages(TForm1& form) = 0;
  // This process hands the run over to another one that it starts next (the
  // self-update): whatever the user interface keeps for the run goes along.
  virtual void HandOver() = 0;
};

}  // namespace freshwell
