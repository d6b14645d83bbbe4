# The two faces every picture and editor text is drawn with, DejaVu Sans and Sans Bold, found in
# the installed fonts-dejavu-core package (scripts/deps.sh) and embedded into every binary that
# draws: the object library korvana_fonts registers them as "DejaVuSans.ttf" and
# "DejaVuSans-Bold.ttf" (platform/os/EmbeddedResources.h).
execute_process(COMMAND dpkg -L fonts-dejavu-core
  OUTPUT_VARIABLE korvana_dejavu_files ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REPLACE "\n" ";" korvana_dejavu_files "${korvana_dejavu_files}")
set(korvana_font_items)
foreach(face DejaVuSans DejaVuSans-Bold)
  set(found "")
  foreach(f ${korvana_dejavu_files})
    if(f MATCHES "/${face}\\.ttf$")
      set(found ${f})
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "${face}.ttf not found: run scripts/deps.sh (package fonts-dejavu-core)")
  endif()
  list(APPEND korvana_font_items "${face}.ttf=${found}")
endforeach()
korvana_embed(korvana_fonts SET fonts FILES ${korvana_font_items})
