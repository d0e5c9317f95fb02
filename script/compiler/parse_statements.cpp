// Statements: declarations, expression statements, blocks, if/else, loop,
// while, for, select, break, goto and labels, suspend and return.
#include "script/compiler/compile_hints.h"
#include "script/compiler/compiler_messages.h"
#include "script/compiler/script_compiler.h"
#include "script/runtime/instruction_set.h"

namespace msg = orv_compiler_msg;
namespace hint = orv_compile_hint;

// Works for labels on either side of the jump: EmitLabelReference writes the offset of a label
// already placed, and otherwise links the operand into the label's chain, which PlaceInnerLabel
// patches later.
void CScriptCompiler::EmitJump(int label) {
    Emit(SC_JMP);
    m_builder.EmitLabelReference(m_builder.InnerLabel(label));
    List("%d : SC_JMP %d", LexLine(), label);
}

void CScriptCompiler::EmitJumpIfZero(int label) {
    Emit(SC_JZ);
    m_builder.EmitLabelReference(m_builder.InnerLabel(label));
    List("%d : SC_JZ %d", LexLine(), label);
}

void CScriptCompiler::PlaceInnerLabel(int label) {
    m_builder.DefineLabel(m_builder.InnerLabel(label));
    List("InnerLabel(%d):", label);
}

// Loops past the limit of 32 are counted instead of stored, so that each PopBreak still matches
// its PushBreak. With 34 nested loops the depth stays at 32, m_breakOverflow reaches 2 and the
// message appears once; the two innermost pops then lower only the overflow.
void CScriptCompiler::PushBreak(int label) {
    if (m_breakDepth == CProgramBuilder::kMaxLoopDepth) {
        if (m_breakOverflow == 0) Report(msg::kLoopsTooDeep);
        ++m_breakOverflow;
        return;
    }
    m_breakStack[m_breakDepth++] = label;
}

void CScriptCompiler::PopBreak() {
    if (m_breakOverflow > 0) {
        --m_breakOverflow;
    } else if (m_breakDepth > 0) {
        --m_breakDepth;
    }
}

// Makes the entry at the first mention, be it a goto or the label itself, so forward gotos work.
// The reference points into m_localLabels and may dangle after the next call that adds a name.
CScriptCompiler::LocalLabel& CScriptCompiler::FindLocalLabel(const std::string& name) {
    for (LocalLabel& label : m_localLabels) {
        if (label.name == name) return label;
    }
    m_localLabels.push_back(LocalLabel{name, LabelEntry(), false});
    return m_localLabels.back();
}

// False ends the enclosing statement list. A token that starts no statement, "}" among them, gives
// false unread and without a message; the caller decides whether it is an error.
bool CScriptCompiler::ParseStatement() {
    if (TooDeep()) return false;
    ++m_nesting;
    struct Leave {
        int& nesting;
        ~Leave() { --nesting; }
    } leave{m_nesting};
    DebugLineScope place(m_builder, LexLine(), m_lexer->GetSourceName());

    if (IsTypeName()) {
        ParseLocalDeclarations();
        return true;
    }
    switch (Tok()) {
    case TK_GOTO: ParseGoto(); return true;
    case TK_SEMICOLON: Advance(); return true;  // the empty statement
    case TK_LBRACE: ParseBlock(); return true;
    case TK_IF: ParseIf(); return true;
    case TK_BREAK: return ParseBreak();
    case TK_SUSPEND: ParseSuspend(); return true;
    case TK_FOR: ParseFor(); return true;
    case TK_WHILE: ParseWhile(); return true;
    case TK_LOOP: ParseLoop(); return true;
    case TK_SELECT: ParseSelect(); return true;
    case TK_RETURN: ParseReturn(); return true;
    case TK_IDENT: return ParseLabelOrExpressionStatement();
    case TK_MUL:
    case TK_ADD:
    case TK_SUB: return ParseExpressionStatement();
    case TK_INC:
    case TK_DEC:
        // A statement that starts with "++" or "--".
        NoteHint(hint::kPrefixIncrement);
        // The token stays unread, so the hint still belongs to the current token when ParseBlock
        // reports the unclosed block.
        return false;
    default: return false;
    }
}

void CScriptCompiler::ParseGoto() {
    Advance();
    if (Tok() != TK_IDENT) {
        Report(msg::kGotoNotLabel);
        return;
    }
    const std::string name = Text();
    Emit(SC_JMP);
    LocalLabel& label = FindLocalLabel(name);
    label.used = true;
    m_builder.EmitLabelReference(label.label);
    List("%d : SC_JMP %s", LexLine(), name.c_str());
    Advance();
    if (Tok() == TK_SEMICOLON) {
        Advance();
    } else {
        Report(msg::kMissingSemicolon);
    }
}

void CScriptCompiler::ParseBlock() {
    Advance();
    while (ParseStatement()) {
    }
    if (Tok() == TK_RBRACE) {
        Advance();
    } else {
        Report(msg::kBlockNotClosed);
    }
}

// False (the enclosing statement list ends) when the break is rejected or
// its ";" is missing.
bool CScriptCompiler::ParseBreak() {
    Advance();
    if (m_breakDepth == 0) {
        Report(msg::kBadBreak);
        return false;
    }
    // The innermost loop's exit is not placed until its body is parsed, so this jump waits in the
    // label's chain. A select pushes no entry, so a break inside a case leaves the loop around the
    // select.
    EmitJump(m_breakStack[m_breakDepth - 1]);
    if (Tok() == TK_SEMICOLON) {
        Advance();
        return true;
    }
    Report(msg::kMissingSemicolon);
    return false;
}

void CScriptCompiler::ParseSuspend() {
    Advance();
    Emit(SC_SUSPEND);
    List("%d : SC_SUSPEND", LexLine());
    if (Tok() == TK_SEMICOLON) {
        Advance();
    } else {
        Report(msg::kSuspendSemicolon);
    }
}

void CScriptCompiler::ParseReturn() {
    Advance();
    if (Tok() == TK_SEMICOLON) {
        Advance();
        EmitFramePlaceholder(SC_SUBFP);
        Emit(SC_RET);
        List("%d : SC_RET", LexLine());
        return;
    }
    ExprArena::Scope valueTree(m_nodes);
    ExprNode* value = ParseExpression();
    if (!value) {
        Report(msg::kReturnValueBad);
        return;
    }
    EmitValue(value);
    EmitFramePlaceholder(SC_SUBFP);
    Emit(SC_RETNUM);
    List("%d : SC_RETNUM", LexLine());
    if (Tok() == TK_SEMICOLON) {
        Advance();
    } else {
        Report(msg::kReturnSemicolon);
    }
}

// An identifier starts a label ("name:") or an expression statement; the
// token after it tells which.
bool CScriptCompiler::ParseLabelOrExpressionStatement() {
    if (!m_lexer->MayBeFollowedByColon()) {
        m_reporter.SetLine(LexLine());  // the line the look-ahead would leave
        return ParseExpressionStatement();
    }
    const std::string name = Text();
    Advance();
    if (Tok() == TK_COLON) {
        LocalLabel& label = FindLocalLabel(name);
        // Defining a label twice would move its offset, so that gotos before and after the second
        // definition went to different places; the first definition stands.
        if (label.label.defined) {
            Report(name + msg::kLabelAlreadyDefined);
        } else {
            m_builder.DefineLabel(label.label);
        }
        List("%d : LocalLabel(%s):", LexLine(), name.c_str());
        Advance();
        return true;
    }
    m_lexer->ReturnToIdentifier(name);
    // The current token changes here without Advance, so the serial has to move too, or a hint
    // noted for the token after the name could be taken for one about the name.
    ++m_tokenSerial;
    m_reporter.SetLine(LexLine());  // as Advance does before its token
    return ParseExpressionStatement();
}

// False when the statement could not even start: at the deepest nesting
// the expression is refused before any token is read, and the statement
// list around it must end there rather than try the same token forever.
bool CScriptCompiler::ParseExpressionStatement() {
    ExprArena::Scope expressionTree(m_nodes);
    // ParseStatement has already counted itself: entered at nesting 199 it raises m_nesting to
    // 200, and room is false. At any lesser depth a bad expression is reported and the list goes
    // on.
    const bool room = m_nesting < kMaxNesting;
    ExprNode* expression = ParseExpression();
    if (!expression) {
        Report(msg::kExpressionBad);
        return room;
    }
    EmitValue(expression);
    // The result is not used, and without this a statement repeated in a loop would leave one more
    // value behind each time round.
    Emit(SC_Pop);
    List("%d : SC_Pop", LexLine());
    if (Tok() == TK_SEMICOLON) {
        Advance();
    } else {
        // "switch (x) {" reads as a call of a function switch.
        const bool switchLike = Tok() == TK_LBRACE && expression->nodeType == EN_CALL && expression->name &&
                                *expression->name == "switch";
        Report(msg::kStatementSemicolon, switchLike ? hint::kSwitch : nullptr);
    }
    return true;
}

void CScriptCompiler::ParseIf() {
    Advance();
    if (Tok() == TK_LPAREN) {
        Advance();
    } else {
        Report(msg::kIfOpenParen);
    }
    ExprArena::Scope conditionTree(m_nodes);
    ExprNode* condition = ParseExpression();
    if (!condition) {
        Report(msg::kIfConditionBad);
        return;
    }
    EmitValue(condition);
    if (Tok() == TK_RPAREN) {
        Advance();
    } else {
        Report(msg::kIfCloseParen);
    }
    // Without an else the code is: test, jump to skip if zero, first statement, skip. With one,
    // the first statement is followed by a jump to end, which must come before skip is placed so
    // that it passes over the else part.
    const int skip = m_builder.NewInnerLabel();
    EmitJumpIfZero(skip);
    ParseStatement();
    if (Tok() == TK_ELSE) {
        Advance();
        const int end = m_builder.NewInnerLabel();
        EmitJump(end);
        PlaceInnerLabel(skip);
        ParseStatement();
        PlaceInnerLabel(end);
    } else {
        PlaceInnerLabel(skip);
    }
}

// The exit label is made before the body, for breaks to name, and placed behind the jump back to
// top. No test is emitted, so the loop never gets to exit by itself.
void CScriptCompiler::ParseLoop() {
    const int exit = m_builder.NewInnerLabel();
    PushBreak(exit);
    const int top = m_builder.NewInnerLabel();
    Advance();
    PlaceInnerLabel(top);
    ParseStatement();
    EmitJump(top);
    PlaceInnerLabel(exit);
    PopBreak();
}

void CScriptCompiler::ParseWhile() {
    const int exit = m_builder.NewInnerLabel();
    PushBreak(exit);
    const int top = m_builder.NewInnerLabel();
    Advance();
    // The do block runs once: a C++ break on an error gets to PopBreak below, whereas a return
    // would leave this loop's label on the break stack for the code that follows.
    do {
        if (Tok() != TK_LPAREN) {
            Report(msg::kWhileOpenParen);
            break;
        }
        Advance();
        PlaceInnerLabel(top);
        ExprArena::Scope conditionTree(m_nodes);
        ExprNode* condition = ParseExpression();
        if (!condition) {
            Report(msg::kWhileConditionBad);
            break;
        }
        EmitValue(condition);
        EmitJumpIfZero(exit);
        if (Tok() != TK_RPAREN) {
            Report(msg::kWhileCloseParen);
            break;
        }
        Advance();
        ParseStatement();
        EmitJump(top);
        PlaceInnerLabel(exit);
    } while (false);
    PopBreak();
}

// The increment stands before the body in the source and code is written in one pass, so the
// pieces stay in source order and jumps join them: first statement, test, step, body. For "for (i
// = 0; i < 2; i++) f();" the run after "i = 0" is test, body, step, test, body, step, test, exit.
void CScriptCompiler::ParseFor() {
    const int step = m_builder.NewInnerLabel();
    const int body = m_builder.NewInnerLabel();
    const int test = m_builder.NewInnerLabel();
    const int exit = m_builder.NewInnerLabel();
    PushBreak(exit);
    Advance();
    do {
        if (Tok() != TK_LPAREN) {
            Report(msg::kForOpenParen);
            break;
        }
        Advance();
        {
            // "for (int i = 0; ...": the language declares no variable there.
            HintScope declaration(*this, IsTypeName() ? hint::kForDeclaration : nullptr);
            // A whole statement, so it takes its own ";" and an empty one will do.
            ParseStatement();
        }
        PlaceInnerLabel(test);
        ExprArena::Scope conditionTree(m_nodes);
        ExprNode* condition = ParseExpression();
        if (!condition) break;
        EmitValue(condition);
        EmitJumpIfZero(exit);
        EmitJump(body);
        if (Tok() != TK_SEMICOLON) {
            Report(msg::kForSemicolon);
            break;
        }
        Advance();
        PlaceInnerLabel(step);
        ExprArena::Scope incrementTree(m_nodes);
        ExprNode* increment = ParseExpression();
        if (!increment) break;
        EmitValue(increment);
        Emit(SC_Pop);
        List("%d : SC_Pop", LexLine());
        if (Tok() != TK_RPAREN) {
            Report(msg::kForCloseParen);
            break;
        }
        Advance();
        EmitJump(test);
        PlaceInnerLabel(body);
        ParseStatement();
        EmitJump(step);
        PlaceInnerLabel(exit);
    } while (false);
    PopBreak();
}

// Cases are tested in source order and the first one whose condition is not zero runs, followed by
// a jump to end; nothing falls through. With x at 12, "case x > 10: a(); case x > 5: b();" calls a
// alone. Each round of the loop reads a "case" or leaves, so bad input cannot keep it going.
void CScriptCompiler::ParseSelect() {
    Advance();
    if (Tok() != TK_LBRACE) {
        Report(msg::kSelectOpenBrace);
        return;
    }
    Advance();
    const int end = m_builder.NewInnerLabel();
    for (;;) {
        if (Tok() == TK_CASE) {
            Advance();
            ExprArena::Scope conditionTree(m_nodes);
            ExprNode* condition = ParseExpression();
            if (!condition) {
                Report(msg::kCaseConditionBad);
                continue;
            }
            EmitValue(condition);
            const int next = m_builder.NewInnerLabel();
            EmitJumpIfZero(next);
            if (Tok() == TK_COLON) {
                Advance();
            } else {
                Report(msg::kCaseColon);
            }
            // One statement only; a case with more needs a block.
            ParseStatement();
            EmitJump(end);
            PlaceInnerLabel(next);
            continue;
        }
        if (Tok() == TK_DEFAULT) {
            Advance();
            if (Tok() == TK_COLON) {
                Advance();
            } else {
                Report(msg::kDefaultColon);
            }
            ParseStatement();
        }
        // Reached after a default too, so a case behind the default is met by the check for "}"
        // and reported.
        break;
    }
    if (Tok() != TK_RBRACE) {
        Report(msg::kSelectCloseBrace);
        return;
    }
    Advance();
    PlaceInnerLabel(end);
}
