# One folder, NAME/, zipped as NAME.zip in BINARY: the programs, the demo
# batch file with what it reads, the read-me for Windows, the copyright
# (copyright.txt).
set(stage ${BINARY}/${NAME})
file(REMOVE_RECURSE ${stage} ${BINARY}/${NAME}.zip)
file(MAKE_DIRECTORY ${stage})
file(COPY ${KARVEL} ${TOBRIN}
     ${SOURCE}/examples/karvel-demo.bat ${SOURCE}/examples/karvel-state.txt ${SOURCE}/examples/karvel-info.txt
     ${SOURCE}/examples/capture.log
     ${SOURCE}/packaging/windows/README-Windows.txt
     DESTINATION ${stage})
# The copyright as a text file a double click opens, with Windows line ends.
file(READ ${SOURCE}/packaging/copyright copyright)
string(REPLACE "\n" "\r\n" copyright "${copyright}")
file(WRITE ${stage}/copyright.txt "${copyright}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${NAME}.zip --format=zip ${NAME}
                WORKING_DIRECTORY ${BINARY} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NAME}.zip could not be made")
endif()
