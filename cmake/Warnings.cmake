# Our own targets build with every warning on, as errors when TORVAN_WERROR is set; third-party
# headers come in through imported targets (-isystem), so they cannot break the build.
function(torvan_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
                         # designated initializers leave the rest at their defaults on purpose
                         -Wno-missing-field-initializers)
  if(TORVAN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(TORVAN_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()
