# Files compiled on their own in a unity build: each shares a file-local name (a helper in
# an anonymous namespace, a constant) with another file of its target, which would clash
# in one batch. Paths are relative to the source root.
set(VESK_UNITY_ALONE
  controls/message_queue.cpp
  controls/wb_button.cpp
  controls/word_shift.cpp
  designer/properties/icon_grid_property.cpp
  platform/db/postgres/postgres_statement.cpp
  platform/db/row_filter.cpp
  platform/db/row_writer.cpp
  platform/db/sqlite/sqlite_driver.cpp
  platform/db/statement_screen.cpp
  platform/font_dialog.cpp
  platform/message_box.cpp
  platform/shell_open.cpp
  reports/preview/print_preview_dlg.cpp
  rights/design_cache.cpp
  runtime/panel_html_export.cpp
  runtime/send_control_messages.cpp
  shell/node_icons.cpp
  shell/panel_dialog.cpp
  shell/report_designer_entry.cpp
  shell/toolbar_icons.cpp
  shell/transaction_runner.cpp
  shell/vesk_view.cpp
  tests/controls/everyday_panel_test.cpp
  tests/controls/field_calculations_test.cpp
  tests/controls/network_tree_test.cpp
  tests/controls/panel_engine_controls_test.cpp
  tests/controls/slow_line_panel_test.cpp
  tests/controls/wb_button_test.cpp
  tests/data/data_link_prompt_test.cpp
  tests/data/startup_connection_test.cpp
  tests/data/write_atomicity_test.cpp
  tests/grid/grid_draw_test.cpp
  tests/grid/grid_panel_test.cpp
  tests/runtime/record_commands_test.cpp
  tests/shell/status_bar_widgets_test.cpp
)

# Marks the listed files of the given sources as compiled alone (call it where the target
# is made: source properties belong to their directory).
function(vesk_unity_exclusions sources)
  foreach(src IN LISTS sources)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
    if(rel IN_LIST VESK_UNITY_ALONE)
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
