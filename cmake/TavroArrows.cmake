# SPDX-FileCopyrightText: 2026-2027 The Tavro authors
# SPDX-License-Identifier: Apache-2.0

# The arrows of the design, checked when the build is configured: each folder's targets may
# link (directly or through what they link) only the folders listed for it. A target that
# reaches another folder fails the configuration with a line that names both. Tests, benchmarks,
# fuzz targets and examples may use anything.
set(TAVRO_ARROWS
  "src/shared:"
  "src/smsmail:src/shared"
  "src/help:src/shared"
  "src/packaging:src/help src/smsmail src/shared"
  "platform/registry:src/shared"
  "platform/web:src/shared"
  "platform/media:"
  "platform/process:"
  "platform/sqlite:src/shared"
  "platform/db:src/shared platform/process platform/sqlite"
  "platform/hmi:src/shared platform/registry"
  "platform/qt:src/shared platform/web platform/media"
  "module:src/packaging src/help src/smsmail src/shared platform/process platform/qt platform/web platform/media platform/db platform/sqlite platform/hmi platform/registry"
  "apps/panel:src/shared platform/process platform/db platform/sqlite platform/hmi platform/registry"
  "apps/notify:src/shared platform/process platform/sqlite platform/hmi platform/registry"
  "apps/check:module src/packaging src/help src/smsmail src/shared platform/process platform/qt platform/web platform/media platform/db platform/sqlite platform/hmi platform/registry"
  "apps/designer:src/packaging src/help src/smsmail src/shared platform/qt platform/web platform/media")

# The folder of the repository a target is defined in ("src/help"), or empty outside the
# folders above.
function(tavro_target_folder target out)
  set(${out} "" PARENT_SCOPE)
  if(NOT TARGET ${target})
    return()
  endif()
  get_target_property(imported ${target} IMPORTED)
  if(imported)
    return()
  endif()
  get_target_property(dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${dir})
  foreach(arrow IN LISTS TAVRO_ARROWS)
    string(REPLACE ":" ";" parts "${arrow}")
    list(GET parts 0 folder)
    if(relative STREQUAL folder)
      set(${out} ${folder} PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

function(tavro_linked_targets target out)
  set(linked)
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(libraries ${target} ${property})
    if(libraries)
      foreach(library IN LISTS libraries)
        # What a generator expression links is decided at generation: take its last operand.
        string(REGEX REPLACE "^\\$<.*:([^:>]+)>$" "\\1" library "${library}")
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.+)>$" "\\1" library "${library}")
        if(TARGET ${library})
          list(APPEND linked ${library})
        endif()
      endforeach()
    endif()
  endforeach()
  set(${out} ${linked} PARENT_SCOPE)
endfunction()

function(tavro_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    tavro_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(tavro_check_arrows)
  tavro_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    tavro_target_folder(${target} folder)
    if(NOT folder)
      continue()
    endif()
    foreach(arrow IN LISTS TAVRO_ARROWS)
      string(REPLACE ":" ";" parts "${arrow}")
      list(GET parts 0 name)
      if(name STREQUAL folder)
        list(LENGTH parts count)
        set(allowed)
        if(count GREATER 1)
          list(GET parts 1 allowed)
          string(REPLACE " " ";" allowed "${allowed}")
        endif()
      endif()
    endforeach()
    # Everything the target reaches, through the targets it links.
    set(seen)
    set(queue ${target})
    while(queue)
      list(POP_FRONT queue current)
      tavro_linked_targets(${current} linked)
      foreach(next IN LISTS linked)
        if(NOT next IN_LIST seen)
          list(APPEND seen ${next})
          list(APPEND queue ${next})
        endif()
      endforeach()
    endwhile()
    foreach(reached IN LISTS seen)
      tavro_target_folder(${reached} reachedFolder)
      if(reachedFolder AND NOT reachedFolder STREQUAL folder AND NOT reachedFolder IN_LIST allowed)
        message(FATAL_ERROR "${target} (${folder}) links ${reached} (${reachedFolder}), against the arrows")
      endif()
    endforeach()
  endforeach()
endfunction()
