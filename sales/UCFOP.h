#pragma once
// The CFOP register: fiscal operations (nature of the operation with its
// CFOP code) that documents point to by a two-character key, kept in the
// modal dialog `TFCFOP` (caption "CFOP").
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include <QDialog>
#include <memory>

class QLineEdit;

namespace ui { class GradeEdicao; }

namespace sales {

// The next key of the register: the highest key as a number plus one,
// zero-padded to 2 ("01" on an empty table, "10" after "09"). The key column
// is two wide: after "99" it throws db::Error with a message for the user
// instead of writing a key that does not fit.
QString ProximaChaveCFOP(db::Database& banco);

// Hangs the register's insert rule on a CFOP dataset: the new row takes the
// next key (computed before the insert).
void RegrasCFOP(db::Table& tcfop);

}

class TFCFOP : public QDialog {
    Q_OBJECT
public:
    // `tcfop`: the freight document window's CFOP dataset when that window is
    // open (the dialog then stands on the document's operation); null opens
    // the dialog on a dataset of its own, so that it also works from the
    // warehouse entry.
    explicit TFCFOP(db::Database& banco, db::Table* tcfop = nullptr, QWidget* parent = nullptr);
    ~TFCFOP() override;

    // Public mode text; the warehouse entry sets "E". No rule depends on it.
    QString Tipo;

    db::Table& TCFOP() const { return *m_tcfop; }
    ui::GradeEdicao* DBGGrupos() const { return m_grade; }
    QLineEdit* ELocalizar() const { return m_localizar; }

    void ELocalizarChange(const QString& texto);
    void Incluir();
    void Excluir();

private:
    std::unique_ptr<db::Table> m_proprio;
    db::Table* m_tcfop;
    ui::GradeEdicao* m_grade = nullptr;
    QLineEdit* m_localizar = nullptr;
};
