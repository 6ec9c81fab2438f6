#pragma once

#include <QString>
#include <QStringList>

class CXmlDoc;
class QWidget;

namespace platform {
class DocxDocument;
}

// The Word export of a panel: the data that request command 54 answers ("GRID"
// blocks of "ROW"s, each with a "COL" of values by column and a "CTRL" of nested
// blocks) filled into .docx templates from the program folder.

// The disk path of a stored template name (DOT, relative to the program folder):
// a name ending ".doc" or ".dot" stands for its ".docx" or ".dotx" form. Empty
// when the name is empty, absolute, or climbs out of the program folder.
QString WordTemplatePath(const QString &dot);
// The stored name that WordTemplatePath reads: DOT, with "x" after ".doc"/".dot".
QString WordTemplateName(const QString &dot);

// Fills one block, the current child ("GRID") of `data`, by the field list
// ("Column:Bookmark;..."). With a template path a document is made from the
// template; when `outer` is given too, each filled copy is appended to `outer`
// (one per row in bookmark mode, the filled table once in table mode). Without a
// template path `outer` itself is filled. The top-level export passes `visible`,
// which stops bookmark mode after the first row. Throws platform::DocxError when
// a template, bookmark, table or cell is missing.
void ExportToWord(const QString &fieldList, const QString &templatePath, CXmlDoc &data, bool visible,
                  platform::DocxDocument *outer);

// The nested blocks of the current child ("CTRL") of `data`, each into a copy of
// its own template appended to `document`, or into `document` itself.
void FillWordGrids(CXmlDoc &data, platform::DocxDocument &document);

// Reply kind 5: each top-level "GRID" with a DOT fills a new document from its
// template, saved under "Temporary" in the program folder and opened with the
// desktop's program. Failures are told to the user under `owner`, never thrown.
// The paths of the documents written, in order.
QStringList ExportWordFiles(const QString &replyDocument, QWidget *owner);
