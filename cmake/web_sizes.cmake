# Prints the sizes of the page's files in DIR, one line:
#   page: index.html 9,182 + tessaryl.js 69,010 + ... = 391,455 bytes
#   cmake -DDIR=build-web -P cmake/web_sizes.cmake
function(with_commas bytes out)
  set(text "${bytes}")
  set(grouped "")
  while(text MATCHES "^([0-9]+)([0-9][0-9][0-9])$")
    set(grouped ",${CMAKE_MATCH_2}${grouped}")
    set(text "${CMAKE_MATCH_1}")
  endwhile()
  set(${out} "${text}${grouped}" PARENT_SCOPE)
endfunction()

set(total 0)
set(parts "")
foreach(name index.html tessaryl.js tessaryl.wasm favicon.png)
  file(SIZE "${DIR}/${name}" bytes)
  math(EXPR total "${total} + ${bytes}")
  with_commas(${bytes} shown)
  list(APPEND parts "${name} ${shown}")
endforeach()
list(JOIN parts " + " line)
with_commas(${total} shown)
message(STATUS "page: ${line} = ${shown} bytes")
