# Tests of the class library.
zq_add_test(wcl_core_tests
  SOURCES
    ComponentTest.cpp
    ControlsTest.cpp
    FormReaderTest.cpp
    FormsTest.cpp
    RttiTest.cpp
    StringListTest.cpp
  LIBS wcl)
