# Whether the JPEG encoder may splice bands compressed on several threads (engine/TJpegEncoder):
# the splice taps libjpeg's entropy coder through the library's private module interfaces
# (jpegint.h), whose layout is the library's own business, so it is built only against the
# libjpeg-turbo versions it is tested with.

# The libjpeg-turbo version ("2.1.5") that the jconfig.h at path names, or "" for a file that
# names none (a libjpeg that is not libjpeg-turbo) or no file.
function(kaptor_libjpeg_turbo_version out path)
  set(version "")
  if(path AND EXISTS "${path}")
    file(STRINGS "${path}" line REGEX "^#define[ \t]+LIBJPEG_TURBO_VERSION[ \t]")
    string(REGEX MATCH "[0-9]+\\.[0-9]+(\\.[0-9]+)?" version "${line}")
  endif()
  set(${out} "${version}" PARENT_SCOPE)
endfunction()

# Why the splice is left out, or "" when it is built: enabled is the KAPTOR_JPEG_SPLICE option,
# have_header whether jpegint.h is there, version the library's ("" when unknown), tested the
# list of major.minor versions the splice is tested with.
function(kaptor_jpeg_splice_reason out enabled have_header version tested)
  string(REGEX MATCH "^[0-9]+\\.[0-9]+" minor "${version}")
  if(NOT enabled)
    set(why "KAPTOR_JPEG_SPLICE is OFF")
  elseif(NOT have_header)
    set(why "libjpeg's private header jpegint.h is not installed")
  elseif(NOT version)
    set(why "the JPEG library is not libjpeg-turbo (its jconfig.h names no version)")
  elseif(NOT minor IN_LIST tested)
    set(why "libjpeg-turbo ${version} is not a version the band splice is tested with (${tested})")
  else()
    set(why "")
  endif()
  set(${out} "${why}" PARENT_SCOPE)
endfunction()
