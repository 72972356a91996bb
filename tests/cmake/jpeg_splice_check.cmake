# The build's decision on the JPEG band splice (cmake/KaptorJpegSplice.cmake) as a table:
#   cmake -DSOURCE_DIR=<tree> -DWORK_DIR=<scratch folder> -P jpeg_splice_check.cmake
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/KaptorJpegSplice.cmake)
set(failures 0)

function(expect what got want)
  if(NOT "${got}" STREQUAL "${want}")
    message(SEND_ERROR "${what}: got '${got}', want '${want}'")
  endif()
endfunction()

# jconfig.h as libjpeg-turbo 2.1 and 3.0 write it, as the original libjpeg writes it, none.
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/turbo21.h "#define JPEG_LIB_VERSION  62\n#define LIBJPEG_TURBO_VERSION  2.1.5\n#define LIBJPEG_TURBO_VERSION_NUMBER  2001005\n")
file(WRITE ${WORK_DIR}/turbo30.h "#define JPEG_LIB_VERSION  62\n#define LIBJPEG_TURBO_VERSION  3.0.2\n")
file(WRITE ${WORK_DIR}/ijg.h "#define HAVE_PROTOTYPES 1\n#define HAVE_UNSIGNED_CHAR 1\n")
foreach(case "turbo21.h|2.1.5" "turbo30.h|3.0.2" "ijg.h|" "missing.h|")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 file)
  list(LENGTH case n)
  set(want "")
  if(n GREATER 1)
    list(GET case 1 want)
  endif()
  kaptor_libjpeg_turbo_version(version ${WORK_DIR}/${file})
  expect("version of ${file}" "${version}" "${want}")
endforeach()
kaptor_libjpeg_turbo_version(version "")
expect("version of no file" "${version}" "")

# (enabled, jpegint.h there, version, tested) -> the reason, "" where the splice is built.
set(tested "2.1;3.0")
kaptor_jpeg_splice_reason(why ON TRUE 2.1.5 "${tested}")
expect("tested 2.1" "${why}" "")
kaptor_jpeg_splice_reason(why ON TRUE 3.0.2 "${tested}")
expect("tested 3.0" "${why}" "")
kaptor_jpeg_splice_reason(why OFF TRUE 2.1.5 "${tested}")
expect("switched off" "${why}" "KAPTOR_JPEG_SPLICE is OFF")
kaptor_jpeg_splice_reason(why ON FALSE 2.1.5 "${tested}")
expect("no jpegint.h" "${why}" "libjpeg's private header jpegint.h is not installed")
kaptor_jpeg_splice_reason(why ON "" 2.1.5 "${tested}")
expect("jpegint.h unchecked" "${why}" "libjpeg's private header jpegint.h is not installed")
kaptor_jpeg_splice_reason(why ON TRUE "" "${tested}")
expect("not libjpeg-turbo" "${why}"
       "the JPEG library is not libjpeg-turbo (its jconfig.h names no version)")
kaptor_jpeg_splice_reason(why ON TRUE 3.1.0 "${tested}")
expect("untested 3.1" "${why}"
       "libjpeg-turbo 3.1.0 is not a version the band splice is tested with (2.1;3.0)")
kaptor_jpeg_splice_reason(why ON TRUE 2.10.1 "2.1")
expect("2.10 is not 2.1" "${why}"
       "libjpeg-turbo 2.10.1 is not a version the band splice is tested with (2.1)")
