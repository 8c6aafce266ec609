# Copies the release chainer.exe to where the end-to-end tests take it from.
if(NOT EXISTS "${SOURCE}")
  message(FATAL_ERROR "${SOURCE} is missing: build the release preset first "
    "(cmake --preset release && cmake --build --preset release), as scripts/test.sh does")
endif()
file(COPY_FILE "${SOURCE}" "${DESTINATION}" ONLY_IF_DIFFERENT)
