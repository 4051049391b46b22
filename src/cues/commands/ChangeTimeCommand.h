#pragma once

#include <QPointer>
#include <QUndoCommand>

class DefaultTable;

// Sets one time (milliseconds) into the chosen fields of a clip: fade in,
// fade out, delay in, delay out; undo gives each chosen field its old value.
class ChangeTimeCommand : public QUndoCommand
{
public:
    ChangeTimeCommand(DefaultTable *table, int row, int column, double value, bool setIntime,
                      bool setOuttime, bool setDelayin, bool setDelayout, QUndoCommand *parent = nullptr);
    ~ChangeTimeCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return 1233; }
    bool mergeWith(const QUndoCommand *) override { return false; }

private:
    QPointer<DefaultTable> m_table;
    int m_row;
    int m_column;
    double m_value;
    bool m_setIntime;
    bool m_setOuttime;
    bool m_setDelayin;
    bool m_setDelayout;
    double m_oldIntime = 0.0;
    double m_oldOuttime = 0.0;
    double m_oldDelayin = 0.0;
    double m_oldDelayout = 0.0;
};
