# Copies the release chainer.exe to where the end-to-end tests take it from.
if(NOT EXISTS "${SOURCE}")
  message(FATAL_ERROR "${SOURCE} is missing: build the release preset first "
    "(cmake --preset release && cmake --build --preset release), as scripts/test.sh does")
endif()
# A fresh build folder has no shipped/ yet, and COPY_FILE makes no folders.
get_filename_component(destination_folder "${DESTINATION}" DIRECTORY)
file(MAKE_DIRECTORY "${destination_folder}")
file(COPY_FILE "${SOURCE}" "${DESTINATION}" ONLY_IF_DIFFERENT)
