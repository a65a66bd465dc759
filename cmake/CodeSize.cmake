# Code the program runs once, at start-up, compiled for size: the resource file's reader (JSON
# parsing through nlohmann_json's templates) was a third of the executable's code. Every page
# of code a run touches stays in its memory for good; the reader's parse takes microseconds
# either way. Debug builds stay unoptimised.
set_source_files_properties(platform/resources/ResourceFile.cpp PROPERTIES COMPILE_OPTIONS "$<$<NOT:$<CONFIG:Debug>>:-Os>")
