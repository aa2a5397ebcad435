#pragma once
// The frame of the receivables' choice dialogs: caption "Parâmetros", no
// border icons, centred, labelled combo boxes, "OK" and "Cancelar"; Enter
// moves to the next control. "OK" runs the dialog's pick and accepts: the
// caller reads the answer from the dialog after exec() returned Accepted.
#include "platform/ui/JanelaParametros.h"

#include <QComboBox>
#include <QPushButton>

class QBoxLayout;
class QFormLayout;

namespace receivables {

// A row of buttons at the right under a dialog's fields (object name and
// caption of each), none of them taking Enter as the default button.
QList<QPushButton*> LinhaBotoes(QWidget* dono, QBoxLayout* v, const QList<QPair<QString, QString>>& botoes,
                                bool negrito);

class DialogoEscolha : public ui::JanelaParametros {
    Q_OBJECT
public:
    explicit DialogoEscolha(QWidget* parent = nullptr);

    QPushButton* BOK() const { return m_ok; }
    QPushButton* BCancelar() const { return m_cancelar; }

protected:
    // A sorted, non-editable list under its label.
    QComboBox* combo(const QString& nomeObjeto, const QString& rotulo);
    static void preencher(QComboBox* c, const QStringList& itens, const QString& escolhido = {});
    // The pick of "OK" (before the dialog closes).
    virtual void confirmar() = 0;

private:
    QFormLayout* m_form;
    QPushButton* m_ok;
    QPushButton* m_cancelar;
};

}
