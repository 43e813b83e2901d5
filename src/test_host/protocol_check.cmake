# Runs the test host over a short transcript and compares its output line by
# line: cmake -DHOST=... -DWORK=... -P protocol_check.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(input [=[
{"id":1,"sample":{"title":"GitHub - code","url":"https://github.com","executable_name":"/usr/bin/firefox","at":"2025-01-01T10:00:00Z"}}
{"id":2,"sample":{"title":"Other","executable_name":"/usr/bin/xterm","at":"2025-01-01T10:01:00Z"}}
{"id":3,"cmd":"select_timeline_triggers","args":{"from":"2025-01-01T00:00:00Z","to":"2025-01-01T23:59:59Z"}}
{"id":4,"cmd":"Select_keywords"}
{"id":5,"cmd":"select_keyword_by_id","args":{"keywordId":"11"}}
{"id":"six","idle":300}
{"id":7,"power":"resume"}
{"id":8,"dialog":{"save":"@WORK@/export.sqlite3"}}
{"id":9,"dialog":null}
{"id":10,"dialog":{"keep":"x"}}
not json
{"id":11}
{"id":12,"cmd":"Select_keywords","args":{"x":@AT_BOUND@}}
{"id":13,"cmd":"Select_keywords","args":{"x":@PAST_BOUND@}}
{"id":14,"cmd":"select_categories","args":{"x":@DEEP@}}
{"id":15,"cmd":"Select_keywords"}
]=])
string(REPLACE "@WORK@" "${WORK}" input "${input}")
# Nesting at the bound (the request and its args count: 62 more), one past
# it, and 100,000 levels deep; the host answers and goes on.
function(nested depth out)
  string(REPEAT "[" ${depth} open)
  string(REPEAT "]" ${depth} close)
  set(${out} "${open}${close}" PARENT_SCOPE)
endfunction()
nested(62 at_bound)
nested(63 past_bound)
nested(100000 deep)
string(REPLACE "@AT_BOUND@" "${at_bound}" input "${input}")
string(REPLACE "@PAST_BOUND@" "${past_bound}" input "${input}")
string(REPLACE "@DEEP@" "${deep}" input "${input}")
file(WRITE ${WORK}/input.jsonl "${input}")
set(expected [=[
{"id":1,"ok":null}
{"event":"newWindowData","payload":0}
{"id":2,"ok":null}
{"id":3,"ok":[60,60,[{"dateFrom":"2025-01-01T10:00:00Z","dateTo":"2025-01-01T10:01:00Z","seconds":60,"isProductive":true,"isFocused":false}]]}
{"id":4,"err":"Command Select_keywords not found"}
{"id":5,"err":"invalid args `keywordId` for command `select_keyword_by_id`: invalid type: string \"11\", expected i64","kind":"invalid"}
{"id":"six","ok":null}
{"id":7,"ok":null}
{"id":8,"ok":null}
{"id":9,"ok":null}
{"id":10,"err":"dialog must be {\"save\":PATH}, {\"open\":PATH} or null"}
{"id":null,"err":"the line is not valid JSON"}
{"id":11,"err":"unknown request: expected cmd, sample, idle, power or dialog"}
{"id":12,"err":"Command Select_keywords not found"}
{"id":null,"err":"the JSON text nests deeper than 64 levels"}
{"id":null,"err":"the JSON text nests deeper than 64 levels"}
{"id":15,"err":"Command Select_keywords not found"}
]=])
execute_process(COMMAND ${HOST} ${WORK}/data INPUT_FILE ${WORK}/input.jsonl
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "test host ended with ${rc}: ${errors}")
endif()
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "unexpected transcript:\n${output}\nexpected:\n${expected}")
endif()
file(REMOVE_RECURSE ${WORK})
