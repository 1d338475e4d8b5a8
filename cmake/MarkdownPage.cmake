# cmake -DCMARK=... -DIN=page.md -DOUT=page.html -DSTYLE=guide.css -P MarkdownPage.cmake
# One page of the user guide: cmark's HTML of the Markdown inside a page of our own. The title is the page's
# first heading; the style is inlined, as Help's viewer reads no style sheet files.
execute_process(COMMAND "${CMARK}" --to html "${IN}" OUTPUT_VARIABLE body RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmark failed on ${IN}")
endif()
file(STRINGS "${IN}" heading LIMIT_COUNT 1 REGEX "^# ")
string(REGEX REPLACE "^# " "" title "${heading}")
file(READ "${STYLE}" style)
file(WRITE "${OUT}" "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<title>${title} – Setlistry Help</title>
<style>
${style}</style>
</head>
<body>
${body}</body>
</html>
")
