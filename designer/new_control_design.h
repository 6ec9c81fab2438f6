#pragma once

class CDlgFile;

// The design record of a control the canvas places, before the control is made
// from it: the values its kind's class starts with (what its constructor sets)
// go into the slots that keep them, so the new control and its stored design
// are what the class makes, not a record of zeros. An edit, rich edit or
// drop-down may be left empty, fields have no tab index yet, a check box keeps
// "1" and "0", a grid shows 30 rows a page. The record's kind, rectangle and
// name are left as they are; kinds not listed keep their record.
void SeedNewControlDesign(CDlgFile &record);
