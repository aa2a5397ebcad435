#pragma once
// Company window: edits the one row of `Cad_Empresa` (the company that uses
// the installation) through the shared company dataset.
#include "platform/db/Table.h"

#include <QHash>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class TFEmpresa : public QWidget {
    Q_OBJECT
public:
    // `empresa` is the shared company dataset; the window reopens it and
    // leaves it open when it closes.
    explicit TFEmpresa(db::Table& empresa, QWidget* parent = nullptr);
    ~TFEmpresa() override;

    db::Table& TEmpresa() const { return m_empresa; }
    // The control bound to a field (a QLineEdit, QComboBox or QCheckBox).
    QWidget* Controle(const QString& campo) const { return m_controles.value(campo); }
    QLabel* Rotulo(const QString& campo) const { return m_rotulos.value(campo); }

    // What closing does: posts a pending edit when "Razão Social" is filled,
    // drops it when it is empty. False when the post failed (the window then
    // stays open with the edit).
    bool FecharEmpresa();

    // Context menu entry of profile 427.
    void OrvalisTaxasClick();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void montar();
    void carregar();
    void carregarCidades();
    void editar();
    void definir(const QString& campo, const QVariant& valor);

    db::Table& m_empresa;
    QHash<QString, QWidget*> m_controles;
    QHash<QString, QLabel*> m_rotulos;
    QComboBox* m_uf = nullptr;
    QComboBox* m_cidade = nullptr;
    int m_ouvinte = 0;
    bool m_carregando = false;
    bool m_posicionada = false;
};

// Registers the window under "TFEmpresa" for Arquivo > Parâmetros > "Empresa".
void RegistrarJanelaEmpresa();
