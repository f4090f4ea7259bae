# Runs the ZIP fuzzer for 60 seconds from a fresh corpus seeded with every
# test archive (the seeds are copied; the originals are never written).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(GLOB_RECURSE seeds ${CORPUS}/*.zip ${CORPUS}/*.zipx ${CORPUS}/*.jar ${CORPUS}/*.xps)
foreach(seed ${seeds})
  file(COPY ${seed} DESTINATION ${WORK})
endforeach()
execute_process(
  COMMAND ${FUZZER} -max_total_time=60 -timeout=10 -rss_limit_mb=2048 ${WORK}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zip_fuzzer failed with ${rc}")
endif()
