# Tests of the graphics.
zq_add_test(wcl_graphics_tests
  SOURCES
    BitmapTest.cpp
    CanvasTest.cpp
    ClipboardTest.cpp
    CodePagesTest.cpp
    ControlPaintingTest.cpp
    FontMetricsTest.cpp
    FormSnapshotTest.cpp
    MathImageTest.cpp
    MetafileTest.cpp
    SampleFormTest.cpp
    WindowPaintingTest.cpp
    WindowGraphicsTest.cpp
  LIBS wcl)
