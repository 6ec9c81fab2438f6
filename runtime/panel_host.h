#pragma once

#include "core/held_value.h"

#include "rights/key_value_item.h"
#include "runtime/panel_geometry.h"

#include "platform/window_types.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVarLengthArray>

#include <map>
#include <memory>

class CDlgFile;
class CGetData;
class CObArray;
class CSendData;
class CXmlDoc;
class PanelKeyFilter;
class PanelWriteReply;
class QKeyEvent;
class QShortcut;
class QWidget;
struct ControlCommandRecord;

// A button with a hot key: the key presses the first button listed for it.
struct HotKeyEntry {
    QPointer<QWidget> Button;
    int Key = 0; // a virtual-key code
};

// One column of the record on show.
struct ColumnEntry {
    QString Name;
    int Type = 0;
};

// What a reply kind (wParam of WM_SOCKETRET) stands for at a panel.
enum SocketReplyKind : int {
    REPLY_RECORD_ROWS = 1, // the panel's data request
    REPLY_DELETE = 2,
    REPLY_SAVE = 3,
    REPLY_SHORT_MESSAGE = 4,
    REPLY_WORD_FILES = 5,
};

// The engine of a calculation ("ENGINE" of the calculation lists).
enum CalculationEngine : int { CALC_SCRIPT = 0, CALC_SQL = 1, CALC_MARKERS = 2 };

// The panel engine that both host windows run: the dialog CMyLog and the tab form
// CSheetFormView. It holds the state of one panel; the steps of the engine (loading,
// control creation, the data request, value exchange, routing, keys, replies,
// rights, initial lists, commands, hot keys) are its functions, each in a file of
// its own. A host window derives from its Qt class first and from this second.
class PanelHost {
public:
    enum class HostKind { Dialog, Form };

    PanelHost(HostKind kind, QWidget *window);
    virtual ~PanelHost();

    PanelHost(const PanelHost &) = delete;
    PanelHost &operator=(const PanelHost &) = delete;

    HostKind Kind() const { return kind_; }
    bool IsDialog() const { return kind_ == HostKind::Dialog; }
    // The window that receives the panel's commands.
    QWidget *HostWindow() const { return window_; }
    // The window that holds the panel's top-level controls.
    virtual QWidget *ControlParent() const { return window_; }

    // Loading (load_panel.cpp): reads the node's design, sizes the host, takes the
    // panel's properties and creates the controls. True when the controls exist.
    bool LoadPanel();
    // Control creation (create_controls.cpp): one control per child record, inside
    // `parent`, registered in the registry and in `list`.
    void CreateControls(const CObArray &children, QWidget *parent, KeyValueArray &list, const PanelScale &scale);

    // Control rights (control_rights.cpp): the restrictions that the user's group
    // has on the panel's controls, sent to them as commands.
    void ApplyControlRights();
    // Initial lists (initial_lists.cpp): the item lists of drop-downs and check
    // lists, asked for in one request and handed to each as WM_INITDATA.
    void SendInitialData();

    // The data request (request_data.cpp): resolves the query's parameters (from the
    // parameter text or a parameter panel), sends it, loads the grids and starts the
    // panel's initial calculations and messages. `ask` is false for a reload, which
    // sends the query resolved before.
    void RequestData(bool ask);

    // Value exchange (control_values.cpp). A get target is a name, or a name, ":" and
    // a part; a set target a name, or a name, "-" and a part.
    // The value of the first registered control of the name; empty when none answers.
    QString GetControlValue(const QString &target) const;
    // The same over the controls placed on the host itself.
    QString GetTopLevelControlValue(const QString &target) const;
    // Sets every registered control of the name.
    void SetControlValue(const QString &target, const QString &value);
    // Empties the controls bound to the record's columns and forgets the key value.
    void ClearRecordControls();
    // What a save makes of one column of the record on show (values_as_read.cpp).
    struct SavedField {
        // The column's value for the save and its checks: the control's value, or
        // the value the record arrived with while the control still answers what
        // it made of it when filled (a number shown rounded to the program's
        // decimals, a date without its time). A field the user left alone thus
        // travels with its value as read, which the executor leaves as stored.
        QString Value;
        // What the control answers now.
        QString Shown;
        // Whether the panel read a value of the column with the record, and that
        // value as the database held it.
        bool Read = false;
        QString AsRead;
    };
    SavedField FieldToSave(const QString &column) const;
    // What a control's value is to a text it goes into: while the control still
    // shows what it showed when the record was read, the value as the database
    // held it (every digit of a number its control rounds to the program's
    // decimals, a date with its time), of its column's kind (HeldValue), so that
    // a statement takes the engine's exact form; else what the control answers,
    // as typed. Relation values of detail lists and the statements of a Word
    // export take it.
    HeldValue HeldControlValue(const QString &name) const;
    // The same for the control `name` that answered `shown`.
    HeldValue HeldAsShown(const QString &name, const QString &shown) const;
    // The ADO type of the key column among the record's columns; 0 when the
    // record has no such column.
    int KeyColumnType() const;
    // The current key value as the executor's statements take it: a number of a
    // number column bare, a text quoted; empty for a new record.
    QString CurrentKeyLiteral() const;
    // Code 22 to the host: sets the control named by each "ITEM" "KEY" of the
    // document to the item's text; 1 when the document parses.
    LRESULT SetValuesFromDocument(const QString &document);

    // WM_SENDTOWND (route_command.cpp): delivers the command to the host itself and to
    // the first control of the target's name; the last answer, 0 when none.
    LRESULT OnSendToWnd(int code, ControlCommandRecord *record);
    // WM_DATACHANGE to the host (host_commands.cpp).
    LRESULT OnDataChange(int code, ControlCommandRecord *record);
    // WM_SOCKETRET (socket_reply.cpp): applies a reply to a request of the panel.
    // The reply is valid only during the call and is not kept. Always 0.
    LRESULT OnSocketReturn(int kind, const CGetData *reply);

    // Keys (panel_keys.cpp). Enter or Tab in a control: the focused control, or its
    // parent when the focus sits inside one, gets code 41 when it is an edit, a rich
    // edit, a drop-down or a date field; true when it took the key (answered "1").
    bool SendEnterOrTab(QWidget *focus);
    // Code 41 to the host: moves the focus to the top-level control whose tab index
    // follows `value`; 0 when one took it, 1 when the focus wrapped or stayed.
    LRESULT FocusNextByTabIndex(const QString &value);
    // The delete data of the detail lists named in ChildTable (detail_data.cpp):
    // a "Contents" document of their answers to code 29; empty without detail lists.
    QString CollectDetailData();

    // Record commands (record_commands.cpp). Each answers as the command table
    // says; a refusal has told the user why. A save or delete answers 1 once the
    // database has stored it (its reply is in before the command returns, on the
    // own database as on a network client), 0 when it was refused.
    LRESULT AddRecord();
    LRESULT DeleteRecord();
    LRESULT SaveRecord();
    // Whether the panel still shows the record of `key` after a tip that may have
    // asked (a search or a reply may show another one meanwhile); when it does not,
    // `failure` is shown with the reason and the command stops.
    bool StillShowsRecord(const QString &key, const QString &failure);
    LRESULT PrintReport(const QString &value);
    LRESULT PreviewReport(const QString &value);
    // Code 8: "node@name=expression;..." opens the node with a parameter document.
    LRESULT OpenWindow(const QString &value);
    // Whether a registered control bears the name (cut at a ":" after its first
    // character).
    bool IsControlName(const QString &text) const;
    // Code 70: "numbers&text" queued as a short message, its words filled here
    // (ReceiverFillsWords).
    LRESULT SendShortMessage(const ControlCommandRecord &record);
    // Code 78: the panel's query, and with part "1" its key column and value.
    LRESULT AnswerDataSource(ControlCommandRecord &record) const;
    // Word export (word_export.cpp). Code 77: the export description's words
    // filled (FillWordExportDescription, ReceiverFillsWords), the description
    // prepared and asked for with request command 54; 1 when the request was
    // sent, 0 when a data-source statement keeps an unfilled parameter (the user
    // told) or the preparation failed.
    LRESULT StartWordExport(const ControlCommandRecord &record);
    // Every "GRID" of the filled description: its template at hand and a data
    // source that names a control resolved; false (the user told why) when a
    // template is missing.
    bool PrepareWordExport(CXmlDoc &document);
    // Queries and fills of other panels and controls (panel_queries.cpp).
    // Code 19: the condition with its parameters filled (FillFuzzyCondition)
    // becomes the request's extra condition and the panel reloads; 0 when refused.
    LRESULT RunFuzzyQuery(const ControlCommandRecord &record);
    // Code 28: "control=key;..." in the value, answered by a "Contents" document of
    // the controls' values under their keys.
    LRESULT CollectNamedValues(ControlCommandRecord &record);
    // Code 29: the relation of the detail grid named in the value.
    LRESULT DescribeDetailGrid(ControlCommandRecord &record);
    // Code 32: the panel's one input-assist window, made on first use, in the param.
    LRESULT OpenInputAssist(ControlCommandRecord &record);
    // Code 35: the other top-level controls named like the target take the empty
    // value; the sender (the param) keeps its own.
    LRESULT ClearNamesakes(const ControlCommandRecord &record);
    // Code 39: the panel's table, key column and key value.
    LRESULT DescribeDataSource(ControlCommandRecord &record) const;
    // Code 43: the query source of the panel or of one of its grids.
    LRESULT DescribeQuerySource(ControlCommandRecord &record) const;
    // Code 40 to each edit, rich edit and drop-down in registry order; false at the
    // first that refuses its value. With `thenEnter` (the dialog's OK) each control
    // that passed also gets code 41 with the same record while some window has the
    // keyboard focus, so that what the user typed last is carried out first.
    bool ValidateControls(bool thenEnter = false);
    // The values a dialog hands to the window that opened it: one element per
    // control that carries a value, named by the control; a control still showing
    // what it was given hands back the text it was given.
    QString CollectValuesDocument();

    // Field calculations (field_calculations.cpp), from FieldCalText. Code 17: the
    // first calculation whose result is the named control; code 18: every
    // calculation that uses the named control as a parameter. 1 when done (also
    // when nothing matched), 0 when a parameter stopped it.
    LRESULT CalculateFormulaByName(const QString &name);
    LRESULT CalculateFormulasByParam(const QString &name);
    // The markers of a calculation of engine 2 (formula_markers.cpp): ready-made
    // values (Chinese numerals, today, the user, pinyin initials, true or false)
    // written into the result control.
    void EvaluateFormulaMacros(const QString &result, const QString &formula);
    // The first column of the first row the query finds; false when the request
    // failed or found nothing. `identityFilled`: the statement's login words were
    // filled with its values (the request layer leaves a value's own alone).
    static bool QueryFirstValue(const QString &sql, QString *value, bool identityFilled = false);
    // A calculation's result by its engine (0 script, 1 SQL, 2 markers) written into
    // the result control; the formula's parameters are already filled, and with
    // `identityFilled` its login words too.
    void EvaluateCalculation(const QString &result, int engine, const QString &formula, bool identityFilled = false);
    // Code 53 (master_detail_save.cpp): the panel's record and the pending rows of
    // the detail grids named in the ";"-list, written as one request; the grids
    // reload after it. 1 when saved.
    LRESULT SaveMasterDetail(const QString &gridNames);

    // Hot keys (hot_keys.cpp): lists the button under the key and makes the key a
    // shortcut of the host's window; a key pressed presses the first button listed
    // under it that takes the press (a button hidden or disabled takes none).
    // PressHotKey is false when no button took it.
    void RegisterHotKey(QWidget *button, int key);
    LRESULT OnHotKey(int key);
    bool PressHotKey(int key);

    // 1. to 35. The panel's state.
    int NodeID = -1;
    QString Name = QStringLiteral("Dlg0");
    QString Caption;
    int PanelType = 0;
    int DesignI5 = 0;
    QString SQLText;
    // SQLText as ResolveParameters finished it (values and the login's words in):
    // nothing is filled in it again. Cleared when a design is loaded.
    bool SqlTextResolved = false;
    QString DataList;
    QString DataKeyField;
    QString ParWndID;
    QString AutoField;
    QString AutoFieldRegulation;
    QString ChildTable;
    QString SqlVerify;
    QString FieldCalText;
    QString InitMsgQueue;
    QString InitCalText;
    int ROnly = 0;
    int NoAdd = 0;
    int NoDelete = 0;
    int IsLevel = 0;
    int EnterOk = 0; // the dialog only
    QString ParamDocument;
    QString CurrentKeyValue;
    int NodeType = 2;
    QString ValuesDocument;
    QPointer<QWidget> InputAssistWindow; // owned; deleted with the host
    KeyValueArray Controls;              // every control, at every depth
    KeyValueArray TopControls;           // the controls on the host itself; owned
    QList<HotKeyEntry> HotKeys;
    QList<ColumnEntry> Columns;
    int OpenerReadOnly = 0;
    int OpenerNoAdd = 0;
    int OpenerNoDelete = 0;
    QString ParameterText;
    QString RequestExtraText;

    // Design facts of a control that the engine itself reads, kept as dynamic
    // properties of the control object when it is created: its tab index (I4 of an
    // edit, rich edit, drop-down or date field) and the item list of a drop-down or
    // check list (S1).
    static constexpr const char *TabIndexProperty = "tabindex";
    static constexpr const char *ItemListProperty = "DataCommand";
    // Whether the value of a static text or check box (I6) or of a group box (its
    // value type, I4) belongs to the record; not 0 when it does.
    static constexpr const char *ValueFlagProperty = "ValueFlag";
    // Set (true) on a picture or attachment while the file its user chose last is
    // still on its way to the server: the record cannot be saved with it yet.
    static constexpr const char *UploadPendingProperty = "uploadPending";

    // Whether the host still takes the replies of its requests (a dialog that has
    // ended takes none).
    bool TakesReplies() const { return !HasEnded(); }
    // Whether a save or delete of the record on show is still on its way.
    bool WritingThisRecord() const { return WriteOfThisRecord() != nullptr; }

protected:
    // What the two windows do differently.
    // Makes the host as large as the design; the scale its controls are placed by.
    virtual PanelScale SizeToDesign(const CDlgFile &root) = 0;
    // Node types the host opens.
    virtual bool AcceptsNodeType(int nodeType) const = 0;
    // Sets the window's text to the caption.
    virtual void ShowCaption() = 0;
    // The last step of every load that got a design or failed on the way to it.
    virtual void CenterHost() {}
    // The redraw at the end of a successful load.
    virtual void RedrawAfterLoad() {}
    // A stored design that cannot be read: the panel closes itself (code 45 posted to
    // the host), after the user was told.
    virtual void OnUnreadableDesign();
    // Codes 4, 5 and 45 to the host; each answers.
    virtual LRESULT OnOkCommand() = 0;
    virtual LRESULT OnCancelCommand() = 0;
    virtual LRESULT OnCloseCommand() = 0;
    // Whether the host has ended (a dialog whose modal run is over): replies that
    // arrive afterwards are dropped.
    virtual bool HasEnded() const { return false; }
    // A key pressed in the host's window, before the focused widget sees it (the
    // hosts' pre-translation); true when the host consumed it.
    virtual bool PreTranslateKeyDown(const QKeyEvent &, QWidget *) { return false; }

    // Steps that the data request and the replies run.
    // The panel's initial calculations (InitCalText), after its grids are loaded
    // (initial_calculations.cpp).
    void RunInitialCalculations();
    // Whenever the panel has filled a record (formula_markers.cpp): the SQL
    // calculations of FieldCalText that take no control value, and its markers that
    // need no other control.
    void ApplyLoadFormulas();
    // Closes the panel after the current handler: code 45 posted to the host.
    void PostClose();

    // The destruction steps: the owned controls, the lists, the input-assist window
    // and the hot keys. Hosts call it from their own destructor, while the window is
    // whole; the base destructor calls it again for safety.
    void DestroyPanel();

private:
    // Registry positions of each control name, kept beside the registry so that a
    // value reaches its controls without a walk per value; checked at each use and
    // rebuilt when the registry changed under it.
    const QVarLengthArray<qsizetype, 2> &RegistryPositions(const QString &name) const;
    // Per column of the record on show: what its control answered right after it
    // was filled (or when the record was last saved), and the value the database
    // held then.
    struct LoadedValue {
        QString Shown;
        QString Stored;
    };
    void NoteLoadedValue(const QString &column, const QString &stored);
    QHash<QString, LoadedValue> loadedValues_;
    // Per control of a dialog given a record by its opener (panel types 1 and 3):
    // what the control answered right after it was given its value, and the text
    // it was given. A control the user left alone hands back that text, not what
    // the control made of it (a date given without its time, a number rounded to
    // the program's decimals), so that the opener writes nothing for it.
    QHash<QString, LoadedValue> givenValues_;
    void GiveRecordValues(const QString &document);
    QString HandedBackValue(const QString &name) const;
    // The "ITEM" of a column a save writes, under the document's current element;
    // an update carries the value as read beside the new one. `written` notes it.
    static void AddSavedItem(CXmlDoc &document, const QString &column, const SavedField &field, bool update,
                             QHash<QString, LoadedValue> *written);
    // What the save on its way writes; once it has succeeded, these are the
    // values as read, as the database holds them after the save (the reply's
    // row, where it has one).
    QHash<QString, LoadedValue> savedValues_;
    void TakeSavedValues(const QString &storedRows);
    // Reply kinds (socket_reply.cpp). A save's or delete's reply changes the record
    // on show only when `sameRecord`: the panel still shows the record it was sent
    // from; either way it is said.
    void ApplyRecordRows(const CGetData &reply);
    void ApplyDeleteResult(const CGetData &reply, bool sameRecord);
    void ApplySaveResult(const CGetData &reply, bool sameRecord);

    // Replies and the record on show (panel_writes.cpp). The record's turn moves on
    // whenever another record takes its place (a look-up sent, a new record begun,
    // the controls cleared): a look-up's reply is taken only in its own turn, which
    // drops the answer of a superseded look-up, and a save's or delete's reply
    // changes the record only in the turn it was sent from.
    quint32 recordTurn_ = 0;
    void NextRecordTurn();
    // A reply kind with the turn in its upper bits, and back.
    static int KindInTurn(int kind, quint32 turn);
    static int KindOf(int kindInTurn) { return kindInTurn & 0xFF; }
    static quint32 TurnOf(int kindInTurn) { return quint32(kindInTurn) >> 8; }
    // The saves and deletes on their way, each answered to its own receiver.
    QList<PanelWriteReply *> writes_;
    const PanelWriteReply *WriteOfThisRecord() const;
    // False, after telling the user with `failure`, while a save or delete of the
    // record on show, or an upload into one of its controls, is on its way: the
    // command would be sent again before its answer, or the record saved without
    // the file its user chose.
    bool MaySendWrite(const QString &failure, bool checkUploads);
    // Sends a save or delete of the record on show to a receiver of its own; true
    // when it was stored. False also when the panel went away meanwhile: nothing
    // of it may be touched then.
    bool SubmitWrite(int kind, CSendData &request);
    // Whether the last write's reply said it was stored (PanelWriteReply).
    bool writeStored_ = false;
    friend class PanelWriteReply;
    void ForgetWrite(PanelWriteReply *write);
    void ApplyWordFiles(const CGetData &reply);
    // Each "ITEM" of a "Contents" document set by its "KEY"; the key field's item
    // also becomes the current key value when `takeKey` is set.
    void PushKeyedItems(const QString &document, bool takeKey);
    // The record on show takes the key its save gave it: rows its grids keep
    // for saving under the key it had are its rows under the new one.
    void TakeRecordKey(const QString &key);
    // The template of a DOT in the program folder, downloaded by a network client
    // when missing; false after telling the user.
    bool EnsureWordTemplate(const QString &dot);
    // The data request's parameters (request_data.cpp): false when the request
    // stops; `complete` tells whether every parameter of the query was filled.
    bool ResolveParameters(bool *complete);
    // The query resolved and sent with reply kind 1.
    void SubmitDataRequest();
    // What follows the query: the grids load, the initial calculations run and the
    // initial messages are sent.
    void FinishDataRequest();
    // The key filter that lets the hosts see Tab and Enter before the controls.
    friend class PanelKeyFilter;

    HostKind kind_;
    QWidget *window_;
    std::unique_ptr<PanelKeyFilter> keyFilter_;
    std::map<int, QPointer<QShortcut>> shortcuts_;
    mutable QHash<QString, QVarLengthArray<qsizetype, 2>> namePositions_;
    mutable qsizetype indexedControls_ = -1;
};
