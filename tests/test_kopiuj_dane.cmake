# The build puts the data folders beside the executable: a missing file is copied, a file the
# user has changed there is kept, and a file the user never touched follows a newer source.
set(korzen ${CMAKE_CURRENT_BINARY_DIR}/kopiuj_dane_test)
file(REMOVE_RECURSE ${korzen})
set(zrodlo ${korzen}/zrodlo)
set(cel ${korzen}/cel)
foreach(katalog konfiguracja muzyka rysunki)
    file(MAKE_DIRECTORY ${zrodlo}/${katalog})
endforeach()
file(WRITE ${zrodlo}/konfiguracja/a.kwr "pierwsza")
file(WRITE ${zrodlo}/konfiguracja/b.kwr "pierwsza")
file(WRITE ${zrodlo}/muzyka/start.wav "dzwiek")

macro(kopiuj)
    execute_process(COMMAND ${CMAKE_COMMAND} -DZRODLO=${zrodlo} -DCEL=${cel} -P ${SKRYPT}
                    RESULT_VARIABLE wynik)
    if(NOT wynik EQUAL 0)
        message(FATAL_ERROR "copying failed: ${wynik}")
    endif()
endmacro()

macro(oczekuj plik tresc)
    file(READ ${cel}/${plik} jest)
    if(NOT jest STREQUAL "${tresc}")
        message(FATAL_ERROR "${plik}: expected '${tresc}', found '${jest}'")
    endif()
endmacro()

kopiuj()
oczekuj(konfiguracja/a.kwr "pierwsza")
oczekuj(muzyka/start.wav "dzwiek")

# The user changes a.kwr; the sources of both files change.
file(WRITE ${cel}/konfiguracja/a.kwr "uzytkownika")
file(WRITE ${zrodlo}/konfiguracja/a.kwr "druga")
file(WRITE ${zrodlo}/konfiguracja/b.kwr "druga")
kopiuj()
oczekuj(konfiguracja/a.kwr "uzytkownika")
oczekuj(konfiguracja/b.kwr "druga")

# A file the user removed comes back.
file(REMOVE ${cel}/muzyka/start.wav)
kopiuj()
oczekuj(muzyka/start.wav "dzwiek")
message(STATUS "data folders: copied, kept and updated as they should")
