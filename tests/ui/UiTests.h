/*
 * Declares the one QObject whose private slots Qt Test runs as test cases, in the order they are
 * declared. A slot ending in _data is no test itself: it fills a table, and the slot of the same
 * name without the suffix runs once for each row. The class has no fields, so nothing passes from
 * one test to the next through it.
 */
#pragma once
#include <QObject>

// A test must stay under private slots to be found, and a _data pair must be renamed together.
class UiTests : public QObject {
    Q_OBJECT

private slots:
    // keys and dialogs (tst_keys.cpp)
    void windowsColours_data();
    void windowsColours();
    void keyFilterRules_data();
    void keyFilterRules();
    void keyFilterDropsRefusedTyping();
    void upperCaseFields();
    void upperCaseTakesPastedText_data();
    void upperCaseTakesPastedText();
    void enterInCodeFieldDoesNotPressOk();
    void enterClicksFocusedButton();
    void spaceInCodeFieldOpensPicker();
    void keyHandlerConsumes();
    void spinEditKeepsTypedText_data();
    void spinEditKeepsTypedText();
    void spinEditSteps_data();
    void spinEditSteps();
    void currencyEditParses_data();
    void currencyEditParses();
    void currencyEditShowsDisplayFormat();
    void currencyEditKeepsAmountBehindRoundedDisplay_data();
    void currencyEditKeepsAmountBehindRoundedDisplay();
    void currencyEditRefusesAmountsTooLarge_data();
    void currencyEditRefusesAmountsTooLarge();

    // the grid (tst_grid.cpp)
    void gridShowsColumnKinds_data();
    void gridShowsColumnKinds();
    void gridFollowsCurrentRowBothWays();
    void gridSortsByValue_data();
    // Amounts -3.5, 0, 35 and 1234.5 must come in that order; as text, 1234.5 would precede 35.
    void gridSortsByValue();
    // Equal numbers still need a fixed order: 7 comes before 007 ascending, and after it
    // descending.
    void gridSortsDigitsAsNumbers();
    void gridHeaderClicks();
    void gridFiltersByShownValue();
    void gridEditInPlacePostsWhenRowIsLeft();
    void gridEditorTakesUpperCase();
    void gridRefusesBadAmount();
    void gridPassingThroughCellKeepsValue_data();
    // Loading an editor and writing it back untouched must leave the query in Browse.
    void gridPassingThroughCellKeepsValue();
    void gridLeavingRowTakesEditorsFirst();
    void gridRowColours();
    void gridBandLayout();
    void gridInsertAndDelete();
    void gridKeyHookConsumes();
    void gridTabLeavesForTheNextControl();
    void gridExportReadBack_data();
    // The first row run builds a static sheet that later rows reuse: two header rows plus three
    // credit cards make five.
    void gridExportReadBack();
    void gridExportFailureIsReported();
    void gridLargeQuery();
    // The first 32 rows are the four fixture cards and K001 to K028, hence K028 at row 31.
    void gridShowsALongListAsItsRowsArrive();

    // dates as typed (tst_dates.cpp)
    void typedDateForms_data();
    void typedDateForms();
    void dateFieldTyping_data();
    void dateFieldTyping();
    // Compares the window's own focusWidget(), which needs no active window.
    void dateFieldTabLeavesTheField();
    void dateFieldCalendar_data();
    void dateFieldCalendar();
    void dateEditorWritesTheDateTyped_data();
    void dateEditorWritesTheDateTyped();

    // navigator and editors (tst_editors.cpp)
    void navigatorHints();
    void navigatorFollowsState();
    void navigatorDeleteAsks();
    void navigatorHiddenButtons();
    void navigatorPostsEditorsBeforeLeavingRow();
    void editorsShowCurrentRow();
    void editorTypingEntersEditState();
    void pastedCodeIsStoredInCapitals();
    void editorsOnReadOnlyQuery();
    void moneyEditorWritesExactAmount();
    void moneyEditorTypesOnFromStoredTenThousandths();
    void halfTypedAmountIsReportedAtPost();
    void checkBoxAndComboBox();

    // the Interaction seam (tst_interaction.cpp)
    void scriptedAnswersQuestions();
    void scriptedRunsModalCallback();
    void scriptedModalByName();
    void scriptedInputAndSave();
    void guardShowsErrors_data();
    void guardShowsErrors();
    void guardedSlotsTakeTheSignalsArguments();
    void scriptedInstallsAndUninstalls();
    void realMessageBoxes_data();
    void realMessageBoxes();
    void qtsOwnDialogsSpeakChinese_data();
    void qtsOwnDialogsSpeakChinese();
    void saveDialogFilters_data();
    void saveDialogFilters();
};
