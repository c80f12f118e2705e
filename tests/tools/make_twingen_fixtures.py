#!/usr/bin/env python3
"""Writes the twingen fixture cases under tests/fixtures/twingen/.

Variable records are built as lists of fields; the expected outputs are
derived field by field (kind replaced, field 17 letter, fields 28/29,
62/63 over 70/71, field 64 and field 147), not by counting comma
positions, so they check the generator's position arithmetic from the
other side.  Every line is written with CR LF.

Run from anywhere: python3 tests/tools/make_twingen_fixtures.py
"""
import os
import shutil

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "twingen")
CRLF = "\r\n"
FIELD_COUNT = 160

INTERNAL_KIND = {"BIT": "CMD", "CMD": "CMD", "ALA": "ACM", "ACM": "ACM",
                 "REG": "CTV", "CTV": "CTV", "TXT": "CXT", "CXT": "CXT"}


def var_fields(kind, parts, letter, desc, overrides=None, count=FIELD_COUNT):
    """A realistic variable record; fields are numbered from 1."""
    f = [""] * (count + 1)          # f[0] unused
    f[1] = kind
    f[2] = "C"
    for i, p in enumerate(parts):
        f[3 + i] = p
    f[9] = '"' + desc + '"'
    f[10], f[11], f[13], f[14], f[16] = "0", "0", "1", "0", "0"
    f[17] = letter
    f[18], f[19], f[20] = "NET1", "PLC1", "FR1"
    f[21], f[22], f[23] = "INT", "12", "0"
    f[25], f[26], f[27] = "0", "0", "1"
    f[28], f[29] = "W12", "0"
    for i in range(30, count + 1):
        f[i] = "0" if i % 3 else ""
    f[40] = '"' + desc.split()[0].lower() + '.bmp"'
    f[52] = "Operator"
    if count >= 71:
        f[62], f[63], f[64] = "0", "1000", "1"
        f[70], f[71] = "10", "900"
    if count >= 147:
        f[100] = '"%"'
        f[147] = '"' + ".".join(p for p in parts if p) + '"'
        f[150] = "3"
    for k, v in (overrides or {}).items():
        f[k] = v
    return f


def line_of(fields):
    return ",".join(fields[1:])


def internal_fields(fields):
    f = list(fields)
    f[1] = INTERNAL_KIND[fields[1]]
    f[17] = "I" + fields[17][1:]
    if fields[1] == "REG":
        f[70], f[71] = fields[62], fields[63]
    return f


def equipment_fields(fields):
    f = internal_fields(fields)
    f[28], f[29] = "", ""
    if fields[17][:1] == "E":
        f[17] = "E" + f[17][1:]
    return f


def opc_name(parts):
    up = [p.upper() for p in parts]
    return '"' + up[0] + "".join("." + p for p in up[1:] if p) + '"'


def opc_fields(fields, name_field=147):
    f = list(fields)
    if fields[17][:1] != "O":
        return f
    if INTERNAL_KIND[fields[1]] == "CTV":
        f[64] = "0" + f[64][1:]
    f[name_field] = opc_name(fields[3:9])
    return f


def converted(fields, name_field=147):
    """(int, eqt, opc) lines of a record that is converted."""
    return (line_of(internal_fields(fields)), line_of(equipment_fields(fields)),
            line_of(opc_fields(fields, name_field)))


def text(lines):
    return "".join(l + CRLF for l in lines)


def write_case(name, inputs, expected, status=0, stdout_prefix=None):
    d = os.path.join(ROOT, name)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(os.path.join(d, "input"))
    os.makedirs(os.path.join(d, "expected"))
    for fname, content in inputs.items():
        with open(os.path.join(d, "input", fname), "wb") as out:
            out.write(content.encode("latin-1"))
    for fname, content in expected.items():
        with open(os.path.join(d, "expected", fname), "wb") as out:
            out.write(content.encode("latin-1"))
    if status:
        with open(os.path.join(d, "status"), "w") as out:
            out.write("%d\n" % status)
    if stdout_prefix is not None:
        with open(os.path.join(d, "stdout_prefix"), "wb") as out:
            out.write(stdout_prefix.encode("latin-1"))
        # The two beeps that follow the console line.
        with open(os.path.join(d, "stdout_tail"), "wb") as out:
            out.write(b"\a\a")


def console_prefix(error, line):
    """The first 42 columns of the error report's console line."""
    return "erreur".ljust(14) + (" %d " % error).ljust(14) + (" %d " % line).ljust(14)


SCRIPT_CLOSING = ["[Modules]", "Simulation=Simulation.bas", ""]


def empty_later_stages():
    return {"param.dat": "", "script.dat": "", "comm.dat": ""}


def empty_later_outputs():
    return {"param.sim": "", "script.sim": text(SCRIPT_CLOSING), "com_slav.dat": ""}


# --- the run as a whole ----------------------------------------------------

def case_all_inputs_empty():
    inputs = {"varexp.dat": ""}
    inputs.update(empty_later_stages())
    expected = {"varexp.int": "", "varexp.eqt": "", "varexp.OOO": ""}
    expected.update(empty_later_outputs())
    write_case("run_all_inputs_empty", inputs, expected)


def sample_variables():
    pump = var_fields("REG", ["Area", "pump", "", "", "", ""], "O", "Pump flow",
                      {28: "E1", 29: "F1", 62: "0", 63: "100", 64: "1", 70: "5", 71: "50", 147: "x"})
    motor = var_fields("BIT", ["Area", "motor", "", "", "", ""], "E", "Motor running")
    return pump, motor


def case_param_missing():
    pump, motor = sample_variables()
    lines = [line_of(pump), line_of(motor)]
    inputs = {"varexp.dat": text(lines), "script.dat": "", "comm.dat": "",
              "script.sim": "old script output\r\n"}
    p, m = converted(pump), converted(motor)
    expected = {"varexp.int": text([p[0], m[0]]), "varexp.eqt": text([p[1], m[1]]),
                "varexp.opc": text([p[2], m[2]])}
    write_case("run_param_missing", inputs, expected, 1, console_prefix(53, 14))


def case_second_run():
    # No variable with letter "O": the rename meets the earlier varexp.OOO.
    _, motor = sample_variables()
    m = converted(motor)
    inputs = {"varexp.dat": text([line_of(motor)]), "varexp.OOO": "from the first run\r\n"}
    inputs.update(empty_later_stages())
    expected = {"varexp.int": text([m[0]]), "varexp.eqt": text([m[1]]), "varexp.opc": text([m[2]])}
    expected.update(empty_later_outputs())
    write_case("run_second_run_meets_varexp_OOO", inputs, expected, 1, console_prefix(58, 1400))


def case_opc_variable_keeps_name():
    pump, _ = sample_variables()
    p = converted(pump)
    inputs = {"varexp.dat": text([line_of(pump)]), "varexp.OOO": "from an earlier run\r\n"}
    inputs.update(empty_later_stages())
    expected = {"varexp.int": text([p[0]]), "varexp.eqt": text([p[1]]), "varexp.opc": text([p[2]])}
    expected.update(empty_later_outputs())
    write_case("run_opc_variable_keeps_varexp_opc", inputs, expected)


# --- variable records --------------------------------------------------------

def case_variable_kinds():
    recs = []
    # The worked example: a register read over OPC.
    recs.append(var_fields("REG", ["Area", "pump", "", "", "", ""], "O", "Pump flow",
                           {28: "E1", 29: "F1", 62: "0", 63: "100", 64: "1", 70: "5", 71: "50", 147: "x"}))
    # The same register taken from equipment: fields 62/63 over 70/71, eqt keeps E.
    recs.append(var_fields("REG", ["Area", "pump", "", "", "", ""], "E", "Pump flow",
                           {28: "E1", 29: "F1", 62: "0", 63: "100", 64: "1", 70: "5", 71: "50", 147: "x"}))
    # CTV with O: field 64 starts with 0 in the OPC form, 70/71 untouched.
    recs.append(var_fields("CTV", ["Plant", "Tank3", "Level", "", "", ""], "O", "Tank level",
                           {64: "12", 70: "7", 71: "70"}))
    recs.append(var_fields("BIT", ["Plant", "Valve2", "open", "", "", ""], "I", "Valve open"))
    recs.append(var_fields("CMD", ["Plant", "Valve2", "Cmd", "", "", ""], "O", "Valve command"))
    recs.append(var_fields("ALA", ["Plant", "Tank3", "High", "", "", ""], "E", "Tank high level"))
    recs.append(var_fields("ACM", ["Plant", "Tank3", "Ack", "", "", ""], "X", "Tank acknowledge"))
    # All six source parts in the item name, upper-cased only there.
    recs.append(var_fields("TXT", ["Site", "line1", "cell", "robot", "status", "msg"], "O", "Robot message"))
    recs.append(var_fields("CXT", ["Site", "line1", "", "", "", ""], "E", "Line text"))
    # Empty parts leave no dot: A.C; a lone part a gives A.
    recs.append(var_fields("BIT", ["A", "", "C", "", "", ""], "O", "Gap in branch"))
    recs.append(var_fields("BIT", ["a", "", "", "", "", ""], "O", "Single part"))
    # Lower-case o is any other letter: no OPC form.
    recs.append(var_fields("CMD", ["Plant", "Pump4", "Start", "", "", ""], "o", "Pump start"))
    # Field 17 holding EX with no field exactly E: passes, becomes IX.
    recs.append(var_fields("ALA", ["Plant", "Pump4", "Fault", "", "", ""], "EX", "Pump fault"))
    # Field 3 system in mixed case: unchanged to all three, not counted.
    system = var_fields("REG", ["System", "Clock", "Hour", "", "", ""], "O", "System hour")
    recs.append(system)

    int_lines, eqt_lines, opc_lines = [], [], []
    for r in recs:
        if r[3].upper() == "SYSTEM":
            l = line_of(r)
            int_lines.append(l); eqt_lines.append(l); opc_lines.append(l)
            continue
        i, e, o = converted(r)
        int_lines.append(i); eqt_lines.append(e); opc_lines.append(o)

    passthrough = ["", "reg," + line_of(recs[0])[4:], "ZZZ,C,free text,1,2,3", "RE",
                   '#Exported variables,"V7.20"']
    opc_only = ["OPCSERVER,Local,1", "OPC"]
    lines = [line_of(r) for r in recs]
    all_lines = passthrough[:2] + lines[:5] + opc_only[:1] + lines[5:] + passthrough[2:] + opc_only[1:]
    exp_int, exp_eqt, exp_opc = [], [], []
    conv = {line_of(r): k for k, r in enumerate(recs)}
    for l in all_lines:
        if l in conv:
            k = conv[l]
            exp_int.append(int_lines[k]); exp_eqt.append(eqt_lines[k]); exp_opc.append(opc_lines[k])
        elif l in opc_only:
            exp_opc.append(l)
        else:
            exp_int.append(l); exp_eqt.append(l); exp_opc.append(l)
    inputs = {"varexp.dat": text(all_lines)}
    inputs.update(empty_later_stages())
    expected = {"varexp.int": text(exp_int), "varexp.eqt": text(exp_eqt), "varexp.opc": text(exp_opc)}
    expected.update(empty_later_outputs())
    write_case("variables_kinds_and_letters", inputs, expected)


def case_variable_rejected():
    # EX in field 17 and a later field exactly E: rejected.
    rej1 = var_fields("ALA", ["Plant", "Fan", "Fault", "", "", ""], "EX", "Fan fault", {90: "E"})
    # O in field 17 and an earlier field exactly O: passes.
    ok1 = var_fields("BIT", ["Plant", "Fan", "Run", "", "", ""], "O", "Fan run", {12: "O", 90: "O"})
    # Field 17 exactly E with a later field E: the first occurrence is at the 16th comma.
    ok2 = var_fields("BIT", ["Plant", "Fan", "Auto", "", "", ""], "E", "Fan auto", {95: "E"})
    # A SYSTEM record is checked first and can be rejected.
    rej2 = var_fields("REG", ["SYSTEM", "Clock", "Minute", "", "", ""], "IX", "Minute", {130: "I"})
    inputs = {"varexp.dat": text([line_of(rej1), line_of(ok1), line_of(ok2), line_of(rej2)]),
              "simul.err": "old entries of an earlier run\r\n"}
    inputs.update(empty_later_stages())
    a, b = converted(ok1), converted(ok2)
    expected = {"varexp.int": text([a[0], b[0]]), "varexp.eqt": text([a[1], b[1]]),
                "varexp.opc": text([a[2], b[2]]),
                "simul.err": text(["", line_of(rej1), "", line_of(rej2)])}
    expected.update(empty_later_outputs())
    write_case("variables_rejected_records", inputs, expected)


def case_short_record_wraps():
    # Only 100 fields: the comma chain for the 146th comma wraps round to the
    # 46th, so the OPC item name lands in field 47.
    rec = var_fields("BIT", ["Plant", "Short", "", "", "", ""], "O", "Short record", count=100)
    inputs = {"varexp.dat": text([line_of(rec)])}
    inputs.update(empty_later_stages())
    i, e, o = converted(rec, name_field=47)
    expected = {"varexp.int": text([i]), "varexp.eqt": text([e]), "varexp.opc": text([o])}
    expected.update(empty_later_outputs())
    write_case("variables_short_record_chain_wraps", inputs, expected)


def case_error5_short_variable():
    ok = var_fields("CMD", ["Plant", "Door", "Open", "", "", ""], "I", "Door open")
    c = converted(ok)
    inputs = {"varexp.dat": text([line_of(ok), "REG,C,Plant,Door,State", line_of(ok)]),
              "param.sim": "left from before\r\n"}
    inputs.update(empty_later_stages())
    expected = {"varexp.int": text([c[0]]), "varexp.eqt": text([c[1]]), "varexp.opc": text([c[2]])}
    write_case("error5_variable_with_few_commas", inputs, expected, 1, console_prefix(5, 360))


def case_error5_ctv_field64_missing():
    # A CTV record with letter O whose 63rd comma ends the line: the
    # overwrite of field 64 lies outside it.  int and eqt are written first.
    rec = var_fields("CTV", ["Plant", "Oven", "Temp", "", "", ""], "O", "Oven temperature", count=64)
    rec[64] = ""
    i, e = line_of(internal_fields(rec)), line_of(equipment_fields(rec))
    inputs = {"varexp.dat": text([line_of(rec)])}
    inputs.update(empty_later_stages())
    expected = {"varexp.int": text([i]), "varexp.eqt": text([e]), "varexp.opc": ""}
    write_case("error5_ctv_without_field_64", inputs, expected, 1, console_prefix(5, 400))


# --- OPC definitions ---------------------------------------------------------

def opcdef(name, node, server, rest):
    return ",".join(["OPCDEF", name, node, server] + rest)


def case_opc_address():
    defs = [opcdef("Line1", '"10.0.0.5"', '"Vendor.OPC.3"', ["1", "500", "0", '"Group A"', "0"]),
            opcdef("Line2", '""', '"Other.Server.1"', ["2", "1000", "1", '"Group B"', "1"])]
    fan = var_fields("BIT", ["Plant", "Fan", "Run", "", "", ""], "I", "Fan run")
    f = converted(fan)
    lines = [defs[0], line_of(fan), defs[1], "OPCITEM,Line1,1"]
    inputs = {"varexp.dat": text(lines), "RemoteIP.txt": "192.168.1.50\r\nsecond line is not read\r\n"}
    inputs.update(empty_later_stages())
    node = '"192.168.1.50"'
    server = '"QX.OPCDAServer.1"'
    opc = [opcdef("Line1", node, server, ["1", "500", "0", '"Group A"', "0"]), f[2],
           opcdef("Line2", node, server, ["2", "1000", "1", '"Group B"', "1"]), "OPCITEM,Line1,1"]
    # OPC definitions alone do not keep the name varexp.opc.
    expected = {"varexp.int": text([f[0]]), "varexp.eqt": text([f[1]]), "varexp.OOO": text(opc)}
    expected.update(empty_later_outputs())
    write_case("opc_definitions_with_address", inputs, expected)


def case_opc_empty_node():
    d = opcdef("Remote", '"host1"', '"Vendor.OPC.3"', ["1", "250"])
    pump = var_fields("REG", ["Area", "pump", "", "", "", ""], "O", "Pump flow")
    p = converted(pump)
    inputs = {"varexp.dat": text([d, line_of(pump), d]), "RemoteIP.txt": "  EMPTY  \r\n"}
    inputs.update(empty_later_stages())
    new = opcdef("Remote", '""', '"QX.OPCDAServer.1"', ["1", "250"])
    expected = {"varexp.int": text([p[0]]), "varexp.eqt": text([p[1]]), "varexp.opc": text([new, p[2], new])}
    expected.update(empty_later_outputs())
    write_case("opc_definitions_empty_node", inputs, expected)


def case_opc_remoteip_missing():
    fan = var_fields("BIT", ["Plant", "Fan", "Run", "", "", ""], "I", "Fan run")
    f = converted(fan)
    d = opcdef("Line1", '"10.0.0.5"', '"Vendor.OPC.3"', ["1"])
    inputs = {"varexp.dat": text([line_of(fan), d, line_of(fan)]), "param.sim": "left from before\r\n"}
    inputs.update(empty_later_stages())
    expected = {"varexp.int": text([f[0]]), "varexp.eqt": text([f[1]]), "varexp.opc": text([f[2]])}
    write_case("opc_remoteip_missing", inputs, expected, 1, console_prefix(53, 22))


def case_opc_remoteip_empty():
    d = opcdef("Line1", '"10.0.0.5"', '"Vendor.OPC.3"', ["1"])
    inputs = {"varexp.dat": text([d]), "RemoteIP.txt": ""}
    inputs.update(empty_later_stages())
    expected = {"varexp.int": "", "varexp.eqt": "", "varexp.opc": ""}
    write_case("opc_remoteip_without_item", inputs, expected, 1, console_prefix(62, 22))


# --- parameter and script files ---------------------------------------------

LIBRARY_LINE = "LIBRARY,Simulation,Simulation,Simulation,0,0,0,1,1,1,,,0,0,"
CONTEXT_LINE = ("CONTEXT,0,0,1,1,1,1,0,0,0,0,,,Simulation/context alarm,Simulation/context bit,"
                "Simulation/context register,Simulation/context text,,,,")


def case_param_and_script():
    param = ["#Project parameters",
             "library,lower,case,is,not,a,library",
             'PROG,"plant/global.prg","","plant/main.prg","",,,,,1,1,1',
             "LIBRARY,Plant,Plant,Plant,0,0,0,1,1,1,,,0,0,",
             "LIBRARY,Extra,Extra,Extra,0,0,0,1,1,1,,,0,0,",
             "ALARMS,1,0,30",
             ""]
    sim = [param[0], param[1],
           'PROG,"plant/global.prg","","simulation/simulation.prg","",,,,,1,1,1',
           param[3], LIBRARY_LINE, CONTEXT_LINE, param[4], param[5], param[6]]
    script = ["[General]", "Version=2", "[modules]", "Plant=Plant.bas", "[Events]", "OnStart=Main"]
    inputs = {"varexp.dat": "", "param.dat": text(param), "script.dat": text(script), "comm.dat": "",
              "simul.err": "kept: nothing is rejected in this run\r\n"}
    expected = {"varexp.int": "", "varexp.eqt": "", "varexp.OOO": "", "com_slav.dat": "",
                "param.sim": text(sim),
                "prog.sim": text(["sub main ( )", 'program ("START","plant/main.prg","");']),
                "script.sim": text(script + ["Simulation=Simulation.bas", ""])}
    write_case("param_library_prog_and_script_modules", inputs, expected)


def case_param_default_prog():
    param = ['PROG,"a/first.prg","","first.prg","",,,,,1,1,1',
             'PROG,"","","main.prg","",,,,,1,1,1']
    sim = ['PROG,"a/first.prg","","simulation/simulation.prg","",,,,,1,1,1',
           "PROG,simulation/global.prg,,simulation/simulation.prg,,,,,,1,1,1"]
    script = [" [MODULES] is not a header", "[Setup]", "Key=1"]
    inputs = {"varexp.dat": "", "param.dat": text(param), "script.dat": text(script), "comm.dat": ""}
    expected = {"varexp.int": "", "varexp.eqt": "", "varexp.OOO": "", "com_slav.dat": "",
                "param.sim": text(sim), "prog.sim": text(["sub main ( )"]),
                "script.sim": text(script + SCRIPT_CLOSING)}
    write_case("param_empty_program_name", inputs, expected)


# --- communication -----------------------------------------------------------

NET_TAIL = "264,,0,0,NO,0,0,0,1,0,1,0,0,,,0#0#0#0#0,,,0,0,,0,0,3"
EQT_TAIL = '65000#65000#30000#30000#502#2#60,0,,,0,0,""'


def case_comm_networks():
    comm = ["#Communication export",
            "network,lower,case,is,other",
            "NETWORK,n,a,b,263,x,y",
            "EQT,e,n,a,b,1,c,12#34#5,d",
            "FRAME,a,b,R,c,d,e,f,g,h,i,j",
            "#comment after a network",
            "NETWORK,MB2,Modbus slave,0,264,1,0",
            "EQT,PLC9,MB2,x,y,1,z,1#2#3,w",
            "FRAME,PLC9,F1,R,0,0,1,2,3,4,5,6",
            "NETWORK,MB3,Modbus,0,263.4,1,0",
            "EQT,PLC3,MB3,Main PLC,0,1,10,502#1#2#3,0",
            "FRAME,PLC3,F1,RW,W,100,10,0,5,6,7,8",
            "FRAME,PLC3,F2,R,W,200,10,0,5,6,7,8,R,9",
            "FRAME,PLC3,F3,W,W,300,10,0,5,6,7,8",
            "NETWORK,MB4,Modbus,0,263.5,1,0",
            "EQT,PLC4,MB4,x,y,1,z,1#2#3,w"]
    out = ["#Communication export",
           "network,lower,case,is,other",
           "NETWORK,n,a,b," + NET_TAIL,
           "EQT,e,n,a,b,2,c," + EQT_TAIL,
           "FRAME,a,b,RW,c,d,e,f,0,0,0,j",
           "NETWORK,MB3,Modbus,0," + NET_TAIL,
           "EQT,PLC3,MB3,Main PLC,0,2,10," + EQT_TAIL,
           "FRAME,PLC3,F1,RW,W,100,10,0,0,0,0,8",
           "FRAME,PLC3,F2,RW,W,200,10,0,0,0,0,8,R,9",
           "FRAME,PLC3,F3,W,W,300,10,0,5,6,7,8"]
    inputs = {"varexp.dat": "", "param.dat": "", "script.dat": "", "comm.dat": text(comm)}
    expected = {"varexp.int": "", "varexp.eqt": "", "varexp.OOO": "", "param.sim": "",
                "script.sim": text(SCRIPT_CLOSING), "com_slav.dat": text(out)}
    write_case("comm_networks", inputs, expected)


def case_comm_without_networks():
    comm = ["#No network record in this file", "EQT,e,n,a,b,1,c,12#34#5,d",
            "FRAME,a,b,R,c,d,e,f,g,h,i,j", "", "END"]
    out = [comm[0], "EQT,e,n,a,b,2,c," + EQT_TAIL, "FRAME,a,b,RW,c,d,e,f,0,0,0,j", "", "END"]
    inputs = {"varexp.dat": "", "param.dat": "", "script.dat": "", "comm.dat": text(comm)}
    expected = {"varexp.int": "", "varexp.eqt": "", "varexp.OOO": "", "param.sim": "",
                "script.sim": text(SCRIPT_CLOSING), "com_slav.dat": text(out)}
    write_case("comm_without_networks", inputs, expected)


def case_comm_equipment_decisions():
    comm = ["NETWORK,TCP,Modbus TCP,0,263,0",
            "EQT,PLC1,TCP,Main,0,,7,12#34#5,d",          # field 6 empty: 2 inserted
            "EQT,PLC2,TCP,Main,0,",                      # 5th comma is the last byte
            "EQT,PLC3,TCP,Main,0,0,7,12#34",             # other first byte: overwritten
            "EQT,PLC4,TCP,Main,0,1,192.168.0.7#502#1,x", # field before # too long
            "EQTX#1,a,b,c,d,1,e",                        # no comma before the #
            "EQT,PLC5,TCP,Main,0,1,7,no hash here"]      # no # at all
    out = ["NETWORK,TCP,Modbus TCP,0," + NET_TAIL,
           "EQT,PLC1,TCP,Main,0,2,7," + EQT_TAIL,
           "EQT,PLC2,TCP,Main,0,2",
           "EQT,PLC3,TCP,Main,0,2,7," + EQT_TAIL,
           "EQT,PLC4,TCP,Main,0,2," + EQT_TAIL,
           "EQTX#1,a,b,c,d,2,e",
           "EQT,PLC5,TCP,Main,0,2,7,no hash here"]
    inputs = {"varexp.dat": "", "param.dat": "", "script.dat": "", "comm.dat": text(comm)}
    expected = {"varexp.int": "", "varexp.eqt": "", "varexp.OOO": "", "param.sim": "",
                "script.sim": text(SCRIPT_CLOSING), "com_slav.dat": text(out)}
    write_case("comm_equipment_field_decisions", inputs, expected)


def case_error6_network_type():
    comm = ["NETWORK,n,a,b,263,x", "NETWORK,n,a,b,40000,x"]
    inputs = {"varexp.dat": "", "param.dat": "", "script.dat": "", "comm.dat": text(comm)}
    expected = {"varexp.int": "", "varexp.eqt": "", "varexp.opc": "", "param.sim": "",
                "script.sim": text(SCRIPT_CLOSING), "com_slav.dat": text(["NETWORK,n,a,b," + NET_TAIL])}
    write_case("error6_network_type_out_of_range", inputs, expected, 1, console_prefix(6, 2900))


def main():
    shutil.rmtree(ROOT, ignore_errors=True)
    for name, fn in sorted(globals().items()):
        if name.startswith("case_"):
            fn()


if __name__ == "__main__":
    main()
