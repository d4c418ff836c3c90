// The shell scripts behind `completion <shell>`. Each asks the program itself for candidates
// (`<program> __complete <words...> <partial word>`), so they complete the whole tree, flags and
// values included, without knowing it. The words typed are passed as plain arguments, never
// evaluated by the shell.
#include <string>

#include "cli/completion_scripts.h"

#include "cli/completion_engine.h"

namespace ferno::cli {

namespace {

// A name usable in shell function names: letters, digits and underscores.
std::string functionName(std::string_view program) {
  // Each other byte becomes one underscore, so "my-tool" gives "my_tool", and a character of
  // several bytes gives several underscores.
  std::string out;
  for (char c : program) {
    // Explicit ASCII ranges keep the result independent of the locale.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    out.push_back(ok ? c : '_');
  }
  return out;
}

// Fills {P} (program), {F} (function-safe program name) and {C} (request command).
std::string fill(std::string_view tmpl, std::string_view program, std::string_view request) {
  const std::string fn = functionName(program);
  std::string out;
  out.reserve(tmpl.size() + 256);
  for (std::size_t i = 0; i < tmpl.size(); ++i) {
    // A placeholder is exactly three characters: a brace, one of the letters P, F or C, and a
    // closing brace. Other braces, such as those of "${cur:j:1}", are copied unchanged. A template
    // therefore cannot use a shell variable written as "${P}", "${F}" or "${C}".
    if (tmpl[i] == '{' && i + 2 < tmpl.size() && tmpl[i + 2] == '}') {
      const char key = tmpl[i + 1];
      if (key == 'P' || key == 'F' || key == 'C') {
        out += key == 'P' ? std::string(program) : key == 'F' ? fn : std::string(request);
        // Skips the letter and the closing brace together with the loop's own step. The inserted
        // text is not searched for placeholders.
        i += 2;
        continue;
      }
    }
    out.push_back(tmpl[i]);
  }
  return out;
}

// Uses the constants that the engine also compares against, so scripts and program agree on the
// request's name.
std::string_view requestName(bool withDescriptions) {
  return withDescriptions ? kCompleteCommand : kCompleteNoDescCommand;
}

// Bash splits "--output=js" at "=", so the pieces are glued into one word before the program is
// asked. Everything after the last colon of the answer is the directive, and anything but digits
// counts as 0. Bash replaces only the text after its last break character: for this word strip is
// 9, and "--output=json" is returned as "json". A single candidate is quoted with %q because it is
// inserted into the line, while several are only listed. Bits 8 and 16 replace the candidates with
// files or directories from compgen.
constexpr std::string_view kBash = R"SH(# bash completion for {P}                                  -*- shell-script -*-

__{F}_complete()
{
    local cur words cword
    if declare -F _get_comp_words_by_ref >/dev/null 2>&1; then
        _get_comp_words_by_ref -n =: cur words cword
    else
        # Without bash-completion: glue back the words bash split at '=' and ':'.
        local i w glue=0
        words=()
        for ((i = 0; i <= COMP_CWORD; i++)); do
            w=${COMP_WORDS[i]}
            if ((${#words[@]} > 0)) && { [[ $w == "=" || $w == ":" ]] || ((glue)); }; then
                words[${#words[@]}-1]+=$w
            else
                words+=("$w")
            fi
            glue=0
            [[ $w == "=" || $w == ":" ]] && glue=1
        done
        cword=$((${#words[@]} - 1))
        cur=${words[cword]}
    fi

    local program=${words[0]}
    [[ $program == "~"* ]] && program=$HOME${program:1}
    local -a args=("${words[@]:1:cword-1}")
    local out directive
    out=$("$program" {C} "${args[@]}" "$cur" 2>/dev/null)
    directive=${out##*:}
    out=${out%:*}
    [[ $directive =~ ^[0-9]+$ ]] || directive=0
    COMPREPLY=()
    ((directive & 1)) && return 0

    # Bash replaces only the part of the word after its last word-break character.
    local strip=0 j
    for ((j = 0; j < ${#cur}; j++)); do
        [[ ${cur:j:1} == [=:] && $COMP_WORDBREAKS == *"${cur:j:1}"* ]] && strip=$((j + 1))
    done

    local line
    while IFS= read -r line; do
        [[ -z $line ]] && continue
        COMPREPLY+=("${line:strip}")
    done <<<"$out"

    if ((directive & 8)) && ((${#COMPREPLY[@]} > 0)); then
        # The candidates are file extensions to complete by.
        local -a exts=("${COMPREPLY[@]}") files=() f e
        COMPREPLY=()
        while IFS= read -r f; do
            [[ -d $f ]] && { files+=("$f"); continue; }
            for e in "${exts[@]}"; do [[ $f == *."$e" ]] && { files+=("$f"); break; }; done
        done < <(compgen -f -- "$cur")
        COMPREPLY=("${files[@]}")
        return 0
    fi
    if ((directive & 16)); then
        COMPREPLY=()
        while IFS= read -r line; do COMPREPLY+=("$line"); done < <(compgen -d -- "$cur")
        return 0
    fi

    ((directive & 2)) && compopt -o nospace 2>/dev/null
    ((directive & 32)) && compopt -o nosort 2>/dev/null
    if ((${#COMPREPLY[@]} == 0)); then
        ((directive & 4)) && compopt +o default 2>/dev/null
    elif ((${#COMPREPLY[@]} == 1)); then
        printf -v line '%q' "${COMPREPLY[0]}"
        COMPREPLY=("$line")
    fi
    return 0
}

complete -o default -F __{F}_complete {P}
)SH";

// The (@) forms keep empty words, which the program must see to count positions correctly. The
// answer's last line, without its colon, is the directive, and the lines before it are candidates.
// _describe separates value and description at a colon, so colons inside a value are escaped:
// "a:b" becomes "a\:b". The ending serves two ways of loading: as an autoloaded file named after
// the program it completes at once, and when sourced it registers itself with compdef.
constexpr std::string_view kZsh = R"SH(#compdef {P}
# zsh completion for {P}

__{F}_complete() {
    local -a args lines candidates
    local cur=${words[CURRENT]} out directive line value desc
    args=("${(@)words[2,CURRENT-1]}")
    out=$("${words[1]}" {C} "${args[@]}" "$cur" 2>/dev/null)
    lines=("${(@f)out}")
    directive=${lines[-1]#:}
    lines=("${(@)lines[1,-2]}")
    [[ $directive == <-> ]] || directive=0
    (( directive & 1 )) && return 1

    for line in "${lines[@]}"; do
        [[ -z $line ]] && continue
        value=${line%%$'\t'*}
        desc=""
        [[ $line == *$'\t'* ]] && desc=${line#*$'\t'}
        value=${value//:/\\:}
        if [[ -n $desc ]]; then candidates+=("$value:$desc"); else candidates+=("$value"); fi
    done

    if (( directive & 16 )); then
        _files -/
        return
    fi
    if (( ${#candidates} > 0 )); then
        if (( directive & 2 )); then
            _describe -t values 'completions' candidates -S ''
        else
            _describe -t values 'completions' candidates
        fi
        return
    fi
    (( directive & 4 )) && return 1
    _files
}

if [ "$funcstack[1]" = "_{P}" ]; then
    __{F}_complete "$@"
else
    compdef __{F}_complete {P}
fi
)SH";

// The condition function runs the program and leaves the candidates and directive in global
// variables; the print function only reads them. The condition must therefore run first, and the
// program is asked once per check. Bits are tested by division: for directive 4, floor(4 / 1) % 2
// is 0 and floor(4 / 4) % 2 is 1, so file names stay off. When the condition is false, fish offers
// its file names. Lines are echoed unchanged, as fish itself reads a tab as the start of a
// description. The -e call drops earlier rules for the program, so sourcing twice does not double
// them.
constexpr std::string_view kFish = R"SH(# fish completion for {P}

function __{F}_perform_completion
    set -l tokens (commandline -opc)
    set -l current (commandline -ct)
    set -l out (command $tokens[1] {C} $tokens[2..-1] $current 2>/dev/null)
    set -g __{F}_comp_directive 0
    set -g __{F}_comp_results
    if test (count $out) -gt 0
        set -g __{F}_comp_directive (string replace -r '^:' '' -- $out[-1])
        set -e out[-1]
        set -g __{F}_comp_results $out
    end
end

# True when the program's candidates replace file names.
function __{F}_no_file_completion
    __{F}_perform_completion
    set -l d $__{F}_comp_directive
    string match -qr '^[0-9]+$' -- $d; or set d 0
    if test (math "floor($d / 1) % 2") -eq 1
        set -g __{F}_comp_results
        return 0
    end
    test (count $__{F}_comp_results) -gt 0; and return 0
    test (math "floor($d / 4) % 2") -eq 1
end

function __{F}_print_results
    for line in $__{F}_comp_results
        echo $line
    end
end

complete -c {P} -e
complete -c {P} -n '__{F}_no_file_completion' -f -a '(__{F}_print_results)'
)SH";

// Only words that end before the cursor are passed on, followed by the current one. Older
// PowerShell versions and the Legacy mode drop empty arguments to native programs, so an empty
// word is sent as a literal pair of quotes to keep its place. A value with whitespace is put in
// single quotes with inner ones doubled: "it's ok" becomes "'it''s ok'". A space follows unless
// bit 2 is set. The tooltip of a CompletionResult may not be empty, so the value stands in for a
// missing description.
constexpr std::string_view kPowershell = R"SH(# powershell completion for {P}

Register-ArgumentCompleter -Native -CommandName '{P}' -ScriptBlock {
    param($WordToComplete, $CommandAst, $CursorPosition)

    $elements = $CommandAst.CommandElements
    $program = $elements[0].Extent.Text
    $words = @()
    for ($i = 1; $i -lt $elements.Count; $i++) {
        if ($elements[$i].Extent.EndOffset -lt $CursorPosition) { $words += $elements[$i].Extent.Text }
    }
    $current = $WordToComplete
    if ($current -eq '' -and ($PSVersionTable.PSVersion.Major -lt 7 -or $PSNativeCommandArgumentPassing -eq 'Legacy')) {
        $current = '""'
    }

    $out = @(& $program {C} @words $current 2>$null)
    if ($out.Count -eq 0) { return }
    $directive = 0
    [int]::TryParse(($out[-1] -replace '^:', ''), [ref]$directive) | Out-Null
    if (($directive -band 1) -ne 0) { return }
    $lines = @()
    if ($out.Count -gt 1) { $lines = $out[0..($out.Count - 2)] }

    foreach ($line in $lines) {
        if ($line -eq '') { continue }
        $parts = $line -split "`t", 2
        $value = $parts[0]
        $desc = if ($parts.Count -gt 1 -and $parts[1] -ne '') { $parts[1] } else { $value }
        $text = $value
        if ($value -match '\s') { $text = "'" + ($value -replace "'", "''") + "'" }
        if (($directive -band 2) -eq 0) { $text = $text + ' ' }
        [System.Management.Automation.CompletionResult]::new($text, $value, 'ParameterValue', $desc)
    }
}
)SH";

}  // namespace

// Asks for names only, because the script puts whole lines into COMPREPLY and a description would
// end up on the command line.
std::string bashCompletionScript(std::string_view program) {
  return fill(kBash, program, kCompleteNoDescCommand);
}

// The script text is the same with and without descriptions. Only the request name filled in for
// {C} differs, and the script copes with lines of both forms.
std::string zshCompletionScript(std::string_view program, bool withDescriptions) {
  return fill(kZsh, program, requestName(withDescriptions));
}

std::string fishCompletionScript(std::string_view program, bool withDescriptions) {
  return fill(kFish, program, requestName(withDescriptions));
}

std::string powershellCompletionScript(std::string_view program, bool withDescriptions) {
  return fill(kPowershell, program, requestName(withDescriptions));
}

}  // namespace ferno::cli
