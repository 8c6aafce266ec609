# Fails when the release chainer.exe (stripped) is LIMIT bytes or larger, so that a change that
# grows it past the size aim fails here instead of going unnoticed.
if(NOT EXISTS "${EXE}")
  message(FATAL_ERROR "${EXE} is missing: build the release preset first")
endif()
file(SIZE "${EXE}" size)
message(STATUS "${EXE}: ${size} bytes, limit ${LIMIT}")
if(NOT size LESS LIMIT)
  message(FATAL_ERROR "chainer.exe is ${size} bytes, the aim is below ${LIMIT}; "
    "see the release size notes in docs/engineering-notes.md for where the bytes go")
endif()
