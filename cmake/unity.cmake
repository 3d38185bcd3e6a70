# Sources compiled on their own even in a unity build (paths from the project's root): each
# shares a helper's or a constant's name with another source of its target in an unnamed
# namespace, or leaves something behind (a using-directive, a macro) the next source must not
# see. A new source that clashes the same way goes here (or gets a name of its own).
# platform/sheetwindow/saving.cpp stays a member of its own in the library's archive: the app's
# window tests link a stand-in SheetWindow and take only the saving functions from it.
set(ZT_UNITY_EXCLUDED
  audit/papers_equity.cpp
  audit/papers_expenses.cpp
  audit/papers_fixed_assets.cpp
  audit/papers_inventory.cpp
  audit/papers_schedules.cpp
  audit/procedures.cpp
  audit/samplingpaper.cpp
  convert/testbench.cpp
  convert/toworkbook.cpp
  convert/ui/form8000.cpp
  database/books/ledgerdb.cpp
  database/books/ui/quantitypage.cpp
  database/chart/items.cpp
  database/chart/ui/openingpages.cpp
  database/statements/activity.cpp
  database/statements/income.cpp
  database/statements/ui/cashflowpage.cpp
  database/statements/ui/incomepage.cpp
  database/vouchers/entrycells.cpp
  database/vouchers/printdb.cpp
  database/vouchers/templates.cpp
  database/vouchers/ui/entryeditor.cpp
  database/vouchers/ui/form8015.cpp
  database/vouchers/ui/form8048.cpp
  database/vouchers/ui/form8052.cpp
  database/vouchers/ui/form8110.cpp
  database/vouchers/ui/querypage.cpp
  database/window/ui/navpages.cpp
  import/fullimport.cpp
  import/journalphase.cpp
  import/run.cpp
  import/ui/form9038.cpp
  platform/sheet/package.cpp
  platform/sheetwindow/saving.cpp
  templates/audit_inventory.cpp
  templates/audit_liabilities.cpp
  templates/audit_receivables.cpp
  templates/balance_templates.cpp
  templates/cashflow_templates.cpp
  templates/income_templates.cpp
  templates/income_templates_more.cpp
  templates/indicator_template.cpp
  templates/ledger_templates.cpp
  templates/sample.cpp
  templates/sampling_paper_template.cpp
  templates/statement_templates.cpp
  templates/voucher_print_templates.cpp
  tests/audit/test_asset_papers.cpp
  tests/audit/test_expenses.cpp
  tests/audit/test_frame.cpp
  tests/audit/test_inventory_books.cpp
  tests/audit/test_liabilities.cpp
  tests/audit/test_sample_book.cpp
  tests/audit/test_sampling.cpp
  tests/audit/test_sampling_paper.cpp
  tests/convert/test_form8000.cpp
  tests/convert/test_form8022.cpp
  tests/convert/test_testbench.cpp
  tests/convert/test_toworkbook.cpp
  tests/database/books/test_ledger.cpp
  tests/database/books/test_tools.cpp
  tests/database/statements/test_cashflow.cpp
  tests/database/statements/test_cashflowexport.cpp
  tests/database/statements/test_statementprint.cpp
  tests/database/store/test_filestates.cpp
  tests/database/vouchers/test_querypage.cpp
  tests/database/vouchers/test_templates.cpp
  tests/import/test_balancesheet.cpp
  tests/import/test_exports.cpp
  tests/platform/sheet/test_looks.cpp
  tests/service/test_promotionpages.cpp
  tests/service/test_toolwindows.cpp
  tests/tools/test_closingformats.cpp
  tests/tools/test_voucherformats.cpp
  tests/workbook/balances/test_aux.cpp
  tests/workbook/check/test_balancecheck.cpp
  tests/workbook/check/test_chartrepair.cpp
  tests/workbook/check/test_vouchercheck.cpp
  tests/workbook/check/test_voucherrepair.cpp
  tests/workbook/ledgers/test_auxdialogs.cpp
  tests/workbook/ledgers/test_foldedopening.cpp
  tests/workbook/setup/test_chartformat.cpp
  tests/workbook/setup/test_renumber.cpp
  tests/workbook/setup/test_usedmarks.cpp
  tests/workbook/setup/test_voucherlock.cpp
  tests/workbook/statements/test_cashflowstatement.cpp
  tests/workbook/statements/test_export.cpp
  tests/workbook/statements/test_income.cpp
  tests/workbook/statements/test_incomevariants.cpp
  tests/workbook/statements/test_incomevariants_sample.cpp
  tests/workbook/vouchers/test_period_end_sample.cpp
  tests/workbook/vouchers/test_voucherlist_sample.cpp
  tools/bookgen/exportlayout.cpp
  tools/booktool/check.cpp
  tools/booktool/closing.cpp
  tools/booktool/print.cpp
  tools/booktool/sampling.cpp
  tools/booktool/setup.cpp
  tools/booktool/upgrade.cpp
  tools/booktool/voucherlist.cpp
  tools/booktool/vouchertree.cpp
  tools/dbtool/balance.cpp
  tools/dbtool/chart.cpp
  tools/dbtool/closing.cpp
  tools/dbtool/incomestatement.cpp
  tools/dbtool/ledger.cpp
  tools/dbtool/lookups.cpp
  tools/dbtool/openings.cpp
  tools/dbtool/statement.cpp
  tools/dbtool/vouchers.cpp
  workbook/check/chartrepair.cpp
  workbook/check/voucherrepair.cpp
  workbook/ledgers/accounts.cpp
  workbook/ledgers/auxledger.cpp
  workbook/ledgers/builder.cpp
  workbook/ledgers/export.cpp
  workbook/ledgers/ui/form9400.cpp
  workbook/setup/categories.cpp
  workbook/setup/chartformat.cpp
  workbook/setup/copyolder.cpp
  workbook/setup/ui/form9911.cpp
  workbook/setup/ui/form9914.cpp
  workbook/statements/cashflow.cpp
  workbook/statements/income.cpp
  workbook/statements/incomestatement.cpp
  workbook/statements/incomevariants.cpp
  workbook/statements/ui/form9080.cpp
  workbook/statements/ui/form9082.cpp
  workbook/vouchers/inserter.cpp
  workbook/vouchers/ledgerpreview.cpp
  workbook/vouchers/print.cpp
  workbook/vouchers/ui/closingrun.cpp
  workbook/vouchers/ui/form9028.cpp
  workbook/vouchers/ui/form9090.cpp
  workbook/vouchers/ui/form9110.cpp
  workbook/vouchers/voucherlist.cpp
)

# Marks the listed sources of every target to be compiled alone.
function(zt_unity_exclusions)
  zt_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${t} SOURCES)
    get_target_property(dir ${t} SOURCE_DIR)
    foreach(src IN LISTS sources)
      get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${dir})
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${abs})
      if(rel IN_LIST ZT_UNITY_EXCLUDED)
        set_source_files_properties(${abs} TARGET_DIRECTORY ${t} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()
