"""Reads workbooks with openpyxl and prints what it finds, for comparison with sheettool dump.
With --write OUT, writes a small workbook the way openpyxl writes them instead; with
--write-doubled OUT, the same workbook whose sheet names its table twice (one relationship id
in two tableParts), as a damaged or hand-edited file may.

    file<TAB>PATH
    error<TAB>MESSAGE              openpyxl could not open the file
    sheet<TAB>NAME<TAB>STATE
    ADDRESS<TAB>KIND<TAB>VALUE     KIND is number, text, boolean or error

Numbers are read as stored (no date conversion); _xHHHH_ escapes in text are decoded. Fields escape backslash, tab and line breaks as sheettool does.
"""
import datetime
import gc
import re
import sys
import zipfile

try:
    import openpyxl
    from openpyxl.utils.datetime import to_excel
    from openpyxl.utils.escape import unescape
except ImportError:
    print("no-openpyxl")
    sys.exit(3)


# Values as stored, without this openpyxl's extras: it puts a link's target into an empty
# linked cell, turns date-formatted numbers into dates (an error beyond year 9999), and
# stops at a chart sheet without relationships after it has added the sheet.
from openpyxl.reader.excel import ExcelReader
from openpyxl.worksheet._reader import WorksheetReader, WorkSheetParser

WorksheetReader.bind_hyperlinks = lambda self: None
_parser_init = WorkSheetParser.__init__


def _parser_without_dates(self, *args, **kwargs):
    _parser_init(self, *args, **kwargs)
    self.date_formats = set()


WorkSheetParser.__init__ = _parser_without_dates
_read_chartsheet = ExcelReader.read_chartsheet


def _chartsheet_without_rels(self, sheet, rel):
    try:
        _read_chartsheet(self, sheet, rel)
    except AttributeError:
        pass


ExcelReader.read_chartsheet = _chartsheet_without_rels


# Merged areas as openpyxl reads their values (every cell but the first reads as empty),
# without the borders it copies onto the covered cells: they are not compared, and copying
# them takes most of the time on sheets with thousands of merges (the voucher print templates).
def _merged_cells_values_only(self):
    from openpyxl.utils.cell import range_boundaries
    if not self.parser.merged_cells:
        return
    cells = self.ws._cells
    for cr in self.parser.merged_cells.mergeCell:
        min_col, min_row, max_col, max_row = range_boundaries(cr.ref)
        for row in range(min_row, max_row + 1):
            for col in range(min_col, max_col + 1):
                if row != min_row or col != min_col:
                    cells.pop((row, col), None)


WorksheetReader.bind_merged_cells = _merged_cells_values_only


def esc(s):
    return s.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def cell_line(cell, epoch):
    v = cell.value
    if v is None:
        return None
    if cell.data_type == "e":
        return "error", str(v)
    if isinstance(v, bool):
        return "boolean", "TRUE" if v else "FALSE"
    if isinstance(v, (int, float)):
        return "number", repr(float(v))
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time, datetime.timedelta)):
        return "number", repr(float(to_excel(v, epoch)))
    # this openpyxl leaves _xHHHH_ escapes of shared strings undecoded
    return "text", unescape(str(v))


def dump(path, out):
    out.write("file\t%s\n" % esc(path))
    try:
        wb = openpyxl.load_workbook(path, data_only=True, keep_vba=False)
    except Exception as e:  # any failure to open is what the test reports
        out.write("error\t%s\n" % esc("%s: %s" % (type(e).__name__, e)))
        return
    epoch = wb.epoch
    for ws in wb.worksheets:   # in order; chart sheets are not in sheettool's dump either
        state = {"visible": "visible", "hidden": "hidden", "veryHidden": "veryhidden"}.get(ws.sheet_state, ws.sheet_state)
        out.write("sheet\t%s\t%s\n" % (esc(ws.title), state))
        cells = getattr(ws, "_cells", {})
        for (r, c) in sorted(cells):
            line = cell_line(cells[(r, c)], epoch)
            if line:
                out.write("%s\t%s\t%s\n" % (cells[(r, c)].coordinate, line[0], esc(line[1])))
    # the cells hold their sheet and the sheets their book: emptied here, most of the book is
    # freed by reference counting and the cyclic collector has little left to walk
    for ws in wb.worksheets:
        getattr(ws, "_cells", {}).clear()


def write(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "凭证表"
    ws.append(["日期", "摘要", "金额", "已审核"])
    ws.append([datetime.date(2025, 3, 31), "第一行\n第二行", 1234.5, True])
    ws.append([datetime.date(2025, 4, 1), "x<&>\"'", -0.01, False])
    ws["C4"] = "=SUM(C2:C3)"
    ws["C2"].number_format = "#,##0.00"
    ws.freeze_panes = "A2"
    table = openpyxl.worksheet.table.Table(displayName="凭证", ref="A1:D3")
    ws.add_table(table)
    other = wb.create_sheet("科目表")
    other["A1"] = "1001"
    other["B1"] = "库存现金"
    other.sheet_state = "hidden"
    wb.defined_names.append(openpyxl.workbook.defined_name.DefinedName("kemu", attr_text="科目表!$A$1:$B$1"))
    wb.save(path)


def write_doubled(path):
    plain = path + ".plain.xlsx"
    write(plain)
    with zipfile.ZipFile(plain) as src, zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as dst:
        for item in src.infolist():
            data = src.read(item.filename)
            if item.filename == "xl/worksheets/sheet1.xml":
                text = data.decode("utf-8")
                doubled = re.sub(r'<tableParts count="1">(<tablePart [^>]*/>)</tableParts>',
                                 r'<tableParts count="2">\1\1</tableParts>', text)
                if doubled == text:
                    raise SystemExit("no single table part to double in sheet1.xml")
                data = doubled.encode("utf-8")
            dst.writestr(item, data)
    import os
    os.remove(plain)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--write":
        write(sys.argv[2])
        return
    if len(sys.argv) == 3 and sys.argv[1] == "--write-doubled":
        write_doubled(sys.argv[2])
        return
    out = sys.stdout
    # openpyxl makes millions of small objects per book and frees them with the book; the
    # cyclic collector's passes over them while a book is read find nothing and cost a fifth
    # of the time, so it runs once per book instead
    gc.disable()
    for path in sys.argv[1:]:
        dump(path, out)
        gc.collect()
    out.flush()


if __name__ == "__main__":
    main()
