# Canvas, fonts, bitmaps, image lists, clipboard, code pages, pictures.
target_sources(wcl PRIVATE
  src/Color.cpp
  src/FontData.cpp
  src/Geometry.cpp)
