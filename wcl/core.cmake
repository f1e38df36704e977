# Components, controls, forms, messages, the modal loop.
target_sources(wcl PRIVATE
  src/Buttons.cpp
  src/Collection.cpp
  src/Component.cpp
  src/ControlLooks.cpp
  src/Controls.cpp
  src/Dialogs.cpp
  src/ComCtrls.cpp
  src/ComboBox.cpp
  src/Edit.cpp
  src/ExtCtrls.cpp
  src/FormReader.cpp
  src/Forms.cpp
  src/ListBox.cpp
  src/Menus.cpp
  src/Messages.cpp
  src/Object.cpp
  src/Register.cpp
  src/StdCtrls.cpp
  src/StringList.cpp
  src/TestDriver.cpp
  src/TypInfo.cpp)
