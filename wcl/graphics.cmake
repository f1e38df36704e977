# Canvas, fonts, bitmaps, image lists, clipboard, code pages, pictures,
# and the per-window pieces of painting, scroll bars and the caret.
pkg_check_modules(ZQ_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(ZQ_PNG REQUIRED IMPORTED_TARGET libpng)

target_sources(wcl PRIVATE
  src/Bitmap.cpp
  src/Caret.cpp
  src/Clipboard.cpp
  src/CodePages.cpp
  src/Color.cpp
  src/ControlPainting.cpp
  src/FontData.cpp
  src/FontMetrics.cpp
  src/FormSnapshot.cpp
  src/FreeTypeFontMetrics.cpp
  src/Geometry.cpp
  src/Graphics.cpp
  src/ImageList.cpp
  src/ImageListComponent.cpp
  src/MathImage.cpp
  src/MathImageControl.cpp
  src/ListPainting.cpp
  src/Metafile.cpp
  src/Painting.cpp
  src/PaintingHelpers.cpp
  src/Png.cpp
  src/RasterCanvas.cpp
  src/RecordingCanvas.cpp
  src/ScrollBars.cpp
  src/SystemMetrics.cpp)
target_link_libraries(wcl PRIVATE PkgConfig::ZQ_FREETYPE PkgConfig::ZQ_PNG)
