# Writes the build's date and time, as the window title shows them ("Jun 18 2012 10:42:29"), into OUTPUT.
# Run at every build of the client; SOURCE_DATE_EPOCH, where set, fixes the time.
string(TIMESTAMP month "%b")
string(TIMESTAMP day "%d")
string(TIMESTAMP rest "%Y %H:%M:%S")
math(EXPR day "${day}")
file(WRITE ${OUTPUT} "#include \"BuildStamp.h\"\n\nconst char* const kBuildStamp = \"${month} ${day} ${rest}\";\n")
