# Script for ctest: the table g++ lays out for FLDrums puts FL's 20 operations in FL's order at
# slots 0-19, the spare slots at 20-63, and everything the compiler appends (destructors, the
# panel host's operations) at 64 and beyond. Arguments: -DCXX=<g++> -DSOURCE_DIR=<tree>
# -DWORK_DIR=<scratch folder>.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/layout.cpp "#include \"fl/FLDrums.h\"\n")
execute_process(COMMAND ${CXX} -std=c++20 -I${SOURCE_DIR} -DUNICODE -D_UNICODE -DNOMINMAX
                        -fdump-lang-class -fsyntax-only layout.cpp
                WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "could not compile the layout probe: ${errors}")
endif()
file(GLOB dumps ${WORK_DIR}/*.class)
list(GET dumps 0 dump)
file(READ ${dump} text)
string(FIND "${text}" "Vtable for FLDrums\n" start)
if(start EQUAL -1)
    message(FATAL_ERROR "no table for FLDrums in ${dump}")
endif()
string(SUBSTRING "${text}" ${start} -1 text)
string(FIND "${text}" "\n\n" end)
string(SUBSTRING "${text}" 0 ${end} text)

set(expected DestroyObject Dispatcher Idle_Public SaveRestoreState GetName ProcessEvent
    ProcessParam Eff_Render Gen_Render TriggerVoice Voice_Release Voice_Kill Voice_ProcessEvent
    Voice_Render NewTick MIDITick MIDIIn MsgIn OutputVoice_ProcessEvent OutputVoice_Kill)
foreach(slot RANGE 20 63)
    list(APPEND expected Spare${slot})
endforeach()
# Entries are listed by byte offset; slot 0 follows the offset-to-top and type-info entries.
foreach(slot RANGE 0 63)
    math(EXPR offset "16 + 8 * ${slot}")
    list(GET expected ${slot} name)
    if(NOT text MATCHES "\n${offset} +\\(int \\(\\*\\)\\(...\\)\\)[A-Za-z]+::${name}\n")
        message(FATAL_ERROR "slot ${slot} of FLDrums's table is not ${name}")
    endif()
endforeach()
math(EXPR first_appended "16 + 8 * 64")
if(NOT text MATCHES "\n${first_appended} +\\(int \\(\\*\\)\\(...\\)\\)FLDrums::~FLDrums\n")
    message(FATAL_ERROR "the destructor is not the first entry after the spare slots")
endif()
message(STATUS "FLDrums: slots 0-19 FL's operations, 20-63 spare, destructor at 64")
