# The decision modules: plain functions over data that make no Win32 call. The product links
# them like any other module; the native build (tests/native) also compiles them with the host
# compiler under the sanitizers and the fuzz build (tests/fuzz) with clang for libFuzzer. A
# source joins only once it is known to be free of the platform: the host has no <windows.h>.
get_filename_component(CHAINER_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(CHAINER_DECISION_SOURCES
  app/CleanupPaths.cpp
  app/CleanupScriptCommand.cpp
  app/LayoutCommand.cpp
  config/ChainerOptions.cpp
  config/ExpandText.cpp
  config/FolderPropertyNames.cpp
  config/GeneralOptions.cpp
  config/IniDocument.cpp
  config/IniValues.cpp
  config/ParseInteger.cpp
  config/Prerequisite.cpp
  config/ResolveWorkingFolder.cpp
  config/ReturnCodes.cpp
  config/RunRecorder.cpp
  config/TrimWhitespace.cpp
  config/VersionNumber.cpp
  download/CertificateDer.cpp
  download/DigestMatches.cpp
  download/DownloadLocation.cpp
  download/HttpResponse.cpp
  download/RetryAfter.cpp
  download/RetrySchedule.cpp
  download/SignerPins.cpp
  download/TrickleGuard.cpp
  download/UrlParts.cpp
  install/DirectCommand.cpp
  install/QuietCommandLine.cpp
  platform/core/DecimalText.cpp
  platform/core/FormatText.cpp
  platform/core/JsonText.cpp
  prereq/CompareWithReference.cpp
  prereq/FileSearchCandidates.cpp
  prereq/OsConditionRules.cpp
  prereq/OsNames.cpp
  prereq/SelectionPropagation.cpp
  prereq/VersionRange.cpp
  sys/Path.cpp
  ui/TransferRate.cpp)
list(TRANSFORM CHAINER_DECISION_SOURCES PREPEND ${CHAINER_ROOT}/)

# The library chainer_decisions of this build, compiled with the build's own options.
function(chainer_add_decisions)
  add_library(chainer_decisions STATIC ${CHAINER_DECISION_SOURCES})
  target_include_directories(chainer_decisions PUBLIC ${CHAINER_ROOT})
  target_compile_options(chainer_decisions PRIVATE ${ARGN})
endfunction()
